#include "support/workbook_cells.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include "platform/zip/zip.h"

namespace testsupport {

std::map<QString, QString> sheet_cells(const QString& xlsx, const QString& scratch) {
    std::map<QString, QString> cells;
    std::string error;
    EXPECT_TRUE(platform::zip::extract_to_folder(xlsx.toStdString(), scratch.toStdString(), &error)) << error;
    QStringList shared;
    QFile strings(scratch + "/xl/sharedStrings.xml");
    if (strings.open(QIODevice::ReadOnly)) {
        QXmlStreamReader x(&strings);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == u"si") shared << QString();
            else if (x.name() == u"t" && !shared.isEmpty()) shared.last() += x.readElementText();
        }
    }
    QFile sheet(scratch + "/xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.open(QIODevice::ReadOnly));
    QXmlStreamReader x(&sheet);
    QString ref;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == u"c") ref = x.attributes().value("r").toString();
        else if (x.name() == u"v") cells[ref] = shared.value(x.readElementText().toInt());
    }
    return cells;
}

}  // namespace testsupport
