/*
 * Builds the two files that tie *.qdb to the table editor and writes them under the generic data
 * folder. One is a shared-mime XML naming the type and its glob, the other a desktop entry whose
 * Exec line quotes the program path. Each write first creates any missing folders, then goes
 * through platform::zip::write_file.
 */
#include "tableedit/association.h"

#include <QFile>
#include <QStandardPaths>

#include <filesystem>
#include <string_view>

#include "platform/zip/staging.h"

namespace tableedit {
namespace {

QString data_home() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool write_whole(const QString& path, const QByteArray& bytes) {
    // QFile::encodeName gives the path in the local file-system encoding, so non-ASCII folders
    // survive the move to std::filesystem.
    const std::filesystem::path file = QFile::encodeName(path).toStdString();
    return platform::zip::make_folders(file.parent_path()) &&
           platform::zip::write_file(file, std::string_view(bytes.constData(), size_t(bytes.size())), nullptr);
}

// A desktop entry string value: backslash escapes of its own.
QString desktop_string(const QString& text) {
    // Applied after desktop_exec_line, so its backslashes are doubled again: /opt/a$b becomes
    // "/opt/a\$b" %f there, then "/opt/a\\$b" %f here.
    QString out;
    for (QChar ch : text) {
        if (ch == u'\\') out += QStringLiteral("\\\\");
        else if (ch == u'\n') out += QStringLiteral("\\n");
        else if (ch == u'\r') out += QStringLiteral("\\r");
        else if (ch == u'\t') out += QStringLiteral("\\t");
        else out += ch;
    }
    return out;
}

QString xml_escaped(const QString& text) { return text.toHtmlEscaped(); }

const QString kDescription = QStringLiteral("Varnel表格文件");

}  // namespace

QString qdb_mime_file_path() { return data_home() + QStringLiteral("/mime/packages/varnel-qdb.xml"); }

QString qdb_desktop_file_path() { return data_home() + QStringLiteral("/applications/varnel-tolvane.desktop"); }

QString desktop_exec_line(const QString& program_path) {
    // Inside a quoted argument ", `, $ and \ take a backslash; a literal %
    // is written %%.
    QString quoted;
    for (QChar ch : program_path) {
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\') quoted += u'\\';
        if (ch == u'%') quoted += u'%';
        quoted += ch;
    }
    // For example, /opt/a b/prog gives "/opt/a b/prog" %f; the quotes keep the space inside one
    // argument.
    return QLatin1Char('"') + quoted + QStringLiteral("\" %f");
}

bool register_qdb_association(const QString& program_path) {
    // The description is HTML-escaped because it becomes XML text; the mime type goes in as it
    // stands.
    const QString mime =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"*.qdb\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(kQdbMimeType, xml_escaped(kDescription));
    // When this write fails the desktop entry is not attempted, so false can mean neither file was
    // written.
    if (!write_whole(qdb_mime_file_path(), mime.toUtf8())) return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Dravel - Varnel表格设计器\n"
                                         "Comment=%1\n"
                                         "Exec=%2\n"
                                         "Icon=x-office-spreadsheet\n"
                                         "MimeType=%3;\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n")
                              .arg(kDescription, desktop_string(desktop_exec_line(program_path)), kQdbMimeType);
    return write_whole(qdb_desktop_file_path(), entry.toUtf8());
}

}  // namespace tableedit
