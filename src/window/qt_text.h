// The one place where the window converts between Qt's texts and the library's byte strings:
// texts are UTF-8, paths are the bytes of the file system.
#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace sorrelwright {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) { return text.toUtf8().toStdString(); }

inline QString PathToQString(const std::string& path) {
  return QFile::decodeName(QByteArray::fromRawData(path.data(), static_cast<qsizetype>(path.size())));
}

inline std::string PathFromQString(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace sorrelwright
