/*
 * Reads back a workbook saved by an export. sheet_cells unpacks the zip into a scratch folder and
 * gathers the shared strings in order. It then walks the first sheet's cells, taking text cells
 * from that list and rendering numeric ones through the format code their style index selects.
 * style_number_formats builds that list of codes.
 */
#include "support/workbook_cells.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <cmath>

#include "platform/zip/zip.h"

namespace testsupport {

namespace {

// The number format code of each cell style (cellXfs) of the styles part.
QStringList style_number_formats(const QString& scratch) {
    // Built-in ids 1 to 4 are seeded because numFmt elements list only custom codes; any other
    // unknown id reads as an empty code, which shown_number treats as General.
    std::map<int, QString> codes = {{1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
    QStringList styles;
    QFile file(scratch + "/xl/styles.xml");
    if (!file.open(QIODevice::ReadOnly)) return styles;
    QXmlStreamReader x(&file);
    // xf elements also appear under cellStyleXfs; counting only those inside cellXfs makes each
    // list index equal a cell's s attribute.
    bool in_cell_xfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == u"cellXfs") in_cell_xfs = false;
        if (!x.isStartElement()) continue;
        if (x.name() == u"numFmt")
            codes[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString();
        else if (x.name() == u"cellXfs")
            in_cell_xfs = true;
        else if (x.name() == u"xf" && in_cell_xfs)
            styles << codes[x.attributes().value("numFmtId").toInt()];
    }
    return styles;
}

// A number as a format of fixed decimals shows it ("0.00", "#,##0.00").
QString shown_number(double value, const QString& code) {
    const qsizetype dot = code.indexOf(u'.');
    if (code.isEmpty() || !code.startsWith(u'#') && !code.startsWith(u'0')) return QString::number(value, 'g', 15);
    // The decimals are the characters after the dot: "#,##0.00" has 2, so 1234.5 becomes
    // "1234.50".
    QString text = QString::number(std::abs(value), 'f', dot < 0 ? 0 : int(code.size() - dot - 1));
    if (code.contains(u',')) {
        const qsizetype point = text.contains(u'.') ? text.indexOf(u'.') : text.size();
        // Commas go every three digits left of the point: "1234.50" has its point at 4, so one
        // comma goes in at 1, giving "1,234.50". The sign is added afterwards, so it never counts
        // as a digit.
        for (qsizetype at = point - 3; at > 0; at -= 3) text.insert(at, u',');
    }
    return value < 0 ? "-" + text : text;
}

}  // namespace

std::map<QString, QString> sheet_cells(const QString& xlsx, const QString& scratch) {
    std::map<QString, QString> cells;
    std::string error;
    // EXPECT rather than ASSERT, since ASSERT cannot return from a function with a value.
    EXPECT_TRUE(platform::zip::extract_to_folder(xlsx.toStdString(), scratch.toStdString(), &error)) << error;
    QStringList shared;
    QFile strings(scratch + "/xl/sharedStrings.xml");
    if (strings.open(QIODevice::ReadOnly)) {
        QXmlStreamReader x(&strings);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            // Each si opens a new entry and every t inside it is appended, so split runs join into
            // one text whose index matches the number stored in v.
            if (x.name() == u"si") shared << QString();
            else if (x.name() == u"t" && !shared.isEmpty()) shared.last() += x.readElementText();
        }
    }
    QFile sheet(scratch + "/xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.open(QIODevice::ReadOnly));
    QXmlStreamReader x(&sheet);
    const QStringList styles = style_number_formats(scratch);
    QString ref, type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == u"c") {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
            style = x.attributes().value("s").toInt();
        } else if (x.name() == u"v") {
            const QString v = x.readElementText();
            // No t, or t="n", means a number. Any other type reads v as a shared-string index. An
            // index or style out of range yields an empty text or the General form.
            cells[ref] = type.isEmpty() || type == u"n" ? shown_number(v.toDouble(), styles.value(style))
                                                        : shared.value(v.toInt());
        }
    }
    return cells;
}

}  // namespace testsupport
