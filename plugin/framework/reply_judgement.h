#pragma once
// The pages' name for the one judgement of a device's answer (plugin/protocol/reply_judgement.h).

#include "plugin/protocol/reply_judgement.h"

namespace setup {

using protocol::DeviceTookRequest;

}  // namespace setup
