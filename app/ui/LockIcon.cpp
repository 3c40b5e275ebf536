/*
 * Builds the padlock pixmap from an XPM picture compiled into the program, so no image file has to
 * be found at run time.
 */
#include "LockIcon.h"

namespace {

// A grey padlock, shaded from light to dark grey.
const char *const LockXpm[] = {
    "15 15 9 1",
    "  c None",
    ". c #3c3c3c",
    "+ c #5a5a5a",
    "@ c #787878",
    "# c #969696",
    "$ c #b4b4b4",
    "% c #c8c8c8",
    "& c #dcdcdc",
    "* c #f0f0f0",
    "    +@@@@@+    ",
    "   @#     #@   ",
    "  @$       $@  ",
    "  @$       $@  ",
    "  @$       $@  ",
    "  @$       $@  ",
    " .+++++++++++. ",
    " +***********+ ",
    " +&&&&&&&&&&&+ ",
    " +%%%%.%.%%%%+ ",
    " +$$$$$.$$$$$+ ",
    " +#####.#####+ ",
    " +@@@@@@@@@@@+ ",
    " +@@@@@@@@@@@+ ",
    " .+++++++++++. ",
};

} // namespace

// QPixmap needs a running QGuiApplication, so this must not run during static initialisation.
QPixmap lockIcon()
{
    return QPixmap(LockXpm);
}
