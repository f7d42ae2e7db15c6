// Texts between the core (Windows-1250 bytes) and the widgets (QString).
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "base/text.h"

namespace kelvor {

inline QString QtText(std::string_view cp1250) {
    return QString::fromStdString(Utf8FromCp1250(cp1250));
}

inline QString QtTextUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string CoreText(const QString& text) {
    return Cp1250FromUtf8(text.toStdString());
}

}  // namespace kelvor
