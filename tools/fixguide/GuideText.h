// Texts that come from the guide's files: UTF-8 when they are valid UTF-8,
// else code page 932 (the Japanese language files).
#pragma once

#include <QString>

#include <string>

namespace fixguide {

QString FileText(const std::string& bytes);

}  // namespace fixguide
