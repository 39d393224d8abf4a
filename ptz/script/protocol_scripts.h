#pragma once
// The protocol scripts compiled into the library, by resource number, and
// which protocol id reads which of them.

namespace ptz::script {

// The script text of a protocol id, or null when the id has none.
const char* ScriptForProtocol(int protocolId);
// The script text stored under a resource number (102 to 112), or null.
const char* ScriptResource(int resourceId);
// The resource number a protocol id reads, or 0.
int ResourceForProtocol(int protocolId);

}  // namespace ptz::script
