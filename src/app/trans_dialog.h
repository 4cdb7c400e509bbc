// The texts and results by which the small dialogs hand their input to their callers.
#pragma once

#include <string>

namespace texorel::app {

// The modal results of the dialogs: a confirmed entry and a cancelled one.
inline constexpr int kResultOk = 1;
inline constexpr int kResultCancel = 2;
inline constexpr int kResultConfirmed = 3;

// The directory name confirmed in the new-directory dialog; empty when nothing was confirmed.
extern std::string TransDialog1;
// The file name confirmed in the new-empty-MMP dialog, ending in ".mmp" or ".MMP"; empty when
// nothing was confirmed.
extern std::string TransDialog2;

}  // namespace texorel::app
