// The guide's pictures, drawn by code: the program icon 128 (also the error
// page's "normal" icon), the error icon 129, the close-button bitmap 157 and
// the caption strip's two unused bitmaps 158 and 159.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace fixguide {

QIcon GuideIcon(int id);      // 128 or 129
QPixmap GuideBitmap(int id);  // 157, 158 or 159
// The empty icon the tray shows between two blinks.
QIcon NoIcon();

}  // namespace fixguide
