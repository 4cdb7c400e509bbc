/*
 * Holds the one definition of the two shared strings, both initially empty.
 */
#include "app/trans_dialog.h"

namespace texorel::app {

std::string TransDialog1;
std::string TransDialog2;

}  // namespace texorel::app
