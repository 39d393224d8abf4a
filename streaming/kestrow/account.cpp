/*
 * Holds the process-wide user and password behind one mutex, so a reader gets a matching pair and
 * not the user of one setting with the password of another.
 */
#include "streaming/kestrow/account.h"

#include <mutex>

namespace Live5 {
namespace {

std::mutex g_lock;
std::string g_user = kFactoryUser;
std::string g_password = kFactoryPassword;

}  // namespace

void SetDefaultAccount(const char* user, const char* password) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_user = user ? user : kFactoryUser;
    g_password = password ? password : kFactoryPassword;
}

void GetDefaultAccount(std::string& user, std::string& password) {
    std::lock_guard<std::mutex> guard(g_lock);
    user = g_user;
    password = g_password;
}

}  // namespace Live5
