/*
 * Sets up the shared switch page for audio detection: the base class gets one EventInputSwitch and
 * does all the work, as nothing is overridden here. Besides the enable and time keys it names a
 * level id, label and key.
 */
#include "plugin/pages/setup_ein_audio_detection.h"

namespace setup {

CSetupEINAudioDetection::CSetupEINAudioDetection(int pageId, CMainDialog* owner)
    : CSetupEINSwitch(pageId, kTemplateId, owner,
                      EventInputSwitch{.path = "event/audio_detection.php",
                                       .groupId = 3043,
                                       .groupTitle = "Audio Detection Setting",
                                       .enableLabel = "Enable Audio Detection",
                                       .enableKey = "audio_detection_enable",
                                       .timeKey = "audio_detection_time",
                                       .levelId = 3045,
                                       .levelLabel = "Audio Detection Level",
                                       .levelKey = "audio_detection_level"}) {}

}  // namespace setup
