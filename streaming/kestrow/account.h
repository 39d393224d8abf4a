#pragma once
// The account a stream client uses with a device when its caller gave none.
// A process-wide setting; its default is the devices' factory account.

#include <string>

namespace Live5 {

inline constexpr const char* kFactoryUser = "admin";
inline constexpr const char* kFactoryPassword = "qwilt";

// Null texts restore the factory account.
void SetDefaultAccount(const char* user, const char* password);
void GetDefaultAccount(std::string& user, std::string& password);

}  // namespace Live5
