// Every message the program can show in the information box 信息 shows whole
// there. The texts are gathered from the sources: what is passed to the
// functions that show or store a message, followed through the constants,
// local texts and message functions they name, with each "%n" filled by a
// long account name. Each is laid out in the box with the program's fonts.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>
#include <set>

#include "shell/globals.h"
#include "shell/windows/small_windows.h"
#include "support/test_env.h"

namespace {

// The longest value a message is filled with: an account three levels deep.
const QString kSample = QStringLiteral("应交税费\\应交增值税\\进项税额转出");

struct Source {
    QString path, text;  // text without comments
};

// Comments become blanks; string and character literals stay as they are.
QString without_comments(const QString& s) {
    QString out = s;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < s.size() && s[i] != c; ++i)
                if (s[i] == u'\\') ++i;
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'/') {
            for (; i < s.size() && s[i] != u'\n'; ++i) out[i] = u' ';
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            for (; i + 1 < s.size() && !(s[i] == u'*' && s[i + 1] == u'/'); ++i) out[i] = u' ';
            out[i] = out[i + 1] = u' ';
            ++i;
        }
    }
    return out;
}

std::vector<Source> program_sources() {
    std::vector<Source> out;
    for (const char* folder : {"accounts", "books", "closing", "platform", "quillan", "review", "shell", "statements",
                               "stock_assets", "vouchers"}) {
        QDirIterator it(testsupport::source_dir() + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) out.push_back({f.fileName(), without_comments(QString::fromUtf8(f.readAll()))});
        }
    }
    return out;
}

// The text between the bracket at `open` and its partner.
QString bracketed(const QString& s, qsizetype open, QChar left, QChar right) {
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        if (s[i] == u'"') {
            for (++i; i < s.size() && s[i] != u'"'; ++i)
                if (s[i] == u'\\') ++i;
        } else if (s[i] == left) {
            ++depth;
        } else if (s[i] == right && --depth == 0) {
            return s.mid(open + 1, i - open - 1);
        }
    }
    return {};
}

// The arguments of a call, split at the commas outside brackets and literals.
QStringList arguments(const QString& s) {
    QStringList out;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'"') {
            for (++i; i < s.size() && s[i] != u'"'; ++i)
                if (s[i] == u'\\') ++i;
        } else if (s[i] == u'(' || s[i] == u'{' || s[i] == u'[') {
            ++depth;
        } else if (s[i] == u')' || s[i] == u'}' || s[i] == u']') {
            --depth;
        } else if (s[i] == u',' && depth == 0) {
            out << s.mid(start, i - start);
            start = i + 1;
        }
    }
    out << s.mid(start);
    return out;
}

// The string literals of an expression, adjacent ones joined, escapes read.
QStringList literals(const QString& expr) {
    QStringList out;
    QString current;
    bool open = false;
    for (qsizetype i = 0; i < expr.size(); ++i) {
        if (expr[i] == u'"') {
            for (++i; i < expr.size() && expr[i] != u'"'; ++i) {
                if (expr[i] != u'\\') {
                    current += expr[i];
                    continue;
                }
                const QChar e = expr[++i];
                if (e == u'n') current += u'\n';
                else if (e == u'r') current += u'\r';
                else if (e == u't') current += u'\t';
                else if (e == u'u') {
                    current += QChar(expr.mid(i + 1, 4).toUShort(nullptr, 16));
                    i += 4;
                } else current += e;
            }
            open = true;
        } else if (open && !expr[i].isSpace()) {
            out << current;
            current.clear();
            open = false;
        }
    }
    if (open) out << current;
    return out;
}

class Messages {
public:
    explicit Messages(std::vector<Source> sources) : sources_(std::move(sources)) {}

    // The texts an expression can give, written in `file` before `at`.
    void expression(const QString& expr, const Source& file, qsizetype at, int depth) {
        if (depth > 5) return;
        const QStringList pieces = literals(expr);
        for (const QString& p : pieces) add(p);
        if (pieces.size() > 1 && expr.contains(u'+')) add(pieces.join(QString()));
        static const QRegularExpression name(QStringLiteral("(?<![\\w.>:\"])([A-Za-z_]\\w*)\\s*(\\()?"));
        QString code = expr;
        static const QRegularExpression strings(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
        code.replace(strings, QStringLiteral("\"\""));
        for (auto m = name.globalMatch(code); m.hasNext();) {
            const auto hit = m.next();
            const QString id = hit.captured(1);
            if (skipped().contains(id)) continue;
            if (!hit.captured(2).isEmpty()) function(id, depth);
            else if (id.size() > 1 && id[0] == u'k' && id[1].isUpper()) constant(id, file, depth);
            else local(id, file, at, depth);
        }
    }

    // The arguments (but the owner, when the function takes one) of every
    // call of `function` in the files whose path contains `where`; and what
    // those files store in g_last_message.
    void calls(const QString& function, bool owner, const QString& where = {}) {
        const QRegularExpression call(QStringLiteral("(?<![\\w.>])(?:shell::|platform::ui::)?%1\\s*\\(").arg(function));
        for (const Source& s : sources_) {
            if (!s.path.contains(where)) continue;
            for (auto m = call.globalMatch(s.text); m.hasNext();) {
                const auto hit = m.next();
                const QString head = s.text.left(hit.capturedStart()).right(40);
                if (QRegularExpression(QStringLiteral("(QString|void|bool|Answer)\\s+(\\w+::)*$")).match(head).hasMatch())
                    continue;  // a declaration or definition
                QStringList args = arguments(bracketed(s.text, hit.capturedEnd() - 1, u'(', u')'));
                if (owner && args.size() > 1) args.removeFirst();
                for (const QString& a : args) expression(a, s, hit.capturedStart(), 0);
            }
        }
    }
    void stored_messages(const QString& where) {
        static const QRegularExpression stored(QStringLiteral("g_last_message\\s*=\\s*([^;]*);"));
        for (const Source& s : sources_)
            if (s.path.contains(where))
                for (auto m = stored.globalMatch(s.text); m.hasNext();) {
                    const auto hit = m.next();
                    expression(hit.captured(1), s, hit.capturedStart(), 0);
                }
    }

    const QStringList& texts() const { return texts_; }

private:
    static const QSet<QString>& skipped() {
        static const QSet<QString> names{"QStringLiteral", "QString", "QLatin1String", "QChar", "arg", "tr",
                                         "fromUtf8", "number", "const", "auto", "return", "this", "true", "false",
                                         "nullptr", "g_last_message", "u"};
        return names;
    }

    void add(QString text) {
        static const QRegularExpression place(QStringLiteral("%\\d"));
        text.replace(place, kSample);
        if (!text.trimmed().isEmpty() && !texts_.contains(text)) texts_ << text;
    }

    // Every `return` of a text function of that name, and what it stores.
    void function(const QString& id, int depth) {
        if (!seen_.insert(QStringLiteral("f:") + id).second) return;
        const QRegularExpression def(QStringLiteral("QString\\s+(?:\\w+::)*%1\\s*\\(").arg(id));
        static const QRegularExpression result(QStringLiteral("(?:\\breturn\\b|g_last_message\\s*=)([^;]*);"));
        for (const Source& s : sources_)
            for (auto m = def.globalMatch(s.text); m.hasNext();) {
                const auto hit = m.next();
                const qsizetype close = s.text.indexOf(u')', hit.capturedEnd());
                const qsizetype brace = s.text.indexOf(u'{', close);
                if (brace < 0 || s.text.indexOf(u';', close) < brace) continue;  // a declaration
                const QString body = bracketed(s.text, brace, u'{', u'}');
                for (auto r = result.globalMatch(body); r.hasNext();) expression(r.next().captured(1), s, brace, depth + 1);
            }
    }

    // A named text: its definition in the same file, or else in any file.
    void constant(const QString& id, const Source& file, int depth) {
        if (!seen_.insert(QStringLiteral("k:") + file.path + id).second) return;
        const QRegularExpression def(QStringLiteral("QString\\s+%1\\s*(?:=|\\{|\\()([^;]*);").arg(id));
        bool found = false;
        for (auto m = def.globalMatch(file.text); m.hasNext(); found = true) expression(m.next().captured(1), file, 0, depth + 1);
        if (found) return;
        for (const Source& s : sources_)
            for (auto m = def.globalMatch(s.text); m.hasNext();) expression(m.next().captured(1), s, 0, depth + 1);
    }

    // A text set earlier in the same file.
    void local(const QString& id, const Source& file, qsizetype at, int depth) {
        const QRegularExpression def(QStringLiteral("QString\\s+%1\\s*=([^;]*);").arg(id));
        QRegularExpressionMatch last;
        for (auto m = def.globalMatch(file.text.left(at)); m.hasNext();) last = m.next();
        if (last.hasMatch() && seen_.insert(QStringLiteral("l:%1:%2").arg(file.path).arg(last.capturedStart())).second)
            expression(last.captured(1), file, last.capturedStart(), depth + 1);
    }

    std::vector<Source> sources_;
    std::set<QString> seen_;
    QStringList texts_;
};

// Where a text of the box is cut, or the empty text.
QString cut(const QString& text) {
    g_last_message = text;
    shell::信息 box;
    box.show();
    const auto* label = box.findChild<QLabel*>(QStringLiteral("透明标签1"));
    const auto* ok = box.findChild<QPushButton*>(QStringLiteral("按钮1"));
    if (!label || !ok) return QStringLiteral("no label or button");
    if (label->text() != text) return QStringLiteral("shows another text");
    const QRect need = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                                         int(label->alignment()) | Qt::TextWordWrap | Qt::TextExpandTabs,
                                                         text);
    if (need.width() > label->width() || need.height() > label->height())
        return QStringLiteral("needs %1×%2, has %3×%4")
            .arg(need.width()).arg(need.height()).arg(label->width()).arg(label->height());
    if (!box.rect().contains(label->geometry()) || !box.rect().contains(ok->geometry()))
        return QStringLiteral("outside the box");
    if (label->geometry().intersects(ok->geometry())) return QStringLiteral("under the button");
    return {};
}

}  // namespace

TEST(InfoBoxTexts, EveryMessageShowsWhole) {
    Messages messages(program_sources());
    messages.calls(QStringLiteral("info"), false, QStringLiteral("/vouchers/windows/"));
    messages.stored_messages(QStringLiteral("/vouchers/windows/"));
    messages.stored_messages(QStringLiteral("/stock_assets/windows/"));
    for (const char* f : {"store_and_show_info_window", "store_and_inform", "store_and_ask", "inform", "show_plain",
                          "ask_yes_no", "confirm_ok_cancel", "show_error"})
        messages.calls(QString::fromUtf8(f), true);
    const QStringList& texts = messages.texts();
    // The gathering reaches the texts behind constants and message functions.
    for (const QString& known :
         {QStringLiteral("第%1页第%1行的科目“%1”不是会计科目中的末级科目，当前凭证不能被保存！请单击科目栏选择科目。"),
          QStringLiteral("当前会计期间[%1年%1月],凭证%1只能操作当前会计期间的凭证！"),
          QStringLiteral("当前无可操作出库单，可点击[新建]按钮添加出库单。"), QStringLiteral("编制凭证只能选择末级科目！"),
          QStringLiteral("凭证已经删除！")})
        EXPECT_TRUE(texts.contains(QString(known).replace(QStringLiteral("%1"), kSample))) << known.toStdString();

    if (qEnvironmentVariableIsSet("VARNEL_LIST_MESSAGES"))
        for (const QString& text : texts) std::fprintf(stderr, "%s\n", qPrintable(text));
    QStringList faults;
    for (const QString& text : texts)
        if (const QString why = cut(text); !why.isEmpty()) faults << why + QStringLiteral(": ") + text;
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of " << texts.size() << " cut:\n"
                                  << faults.join(u'\n').toStdString();
}

// A text of up to two lines keeps the box as it is drawn; a longer one makes
// it taller, a path that cannot be broken wider, the button below the text.
TEST(InfoBoxTexts, TheBoxGrowsOnlyForALongText) {
    struct Case {
        QString text;
        bool taller, wider;
    };
    const Case cases[] = {
        {QStringLiteral("删除凭证失败！"), false, false},
        {QStringLiteral("本月已有凭证被审核或登账!无法重新编号!如确需重排号请先撤消审核与记账."), false, false},
        {QStringLiteral("第1页第1行的科目“应交税费\\应交增值税\\进项税额转出”不是会计科目中的末级科目，当前凭证不能被保存！"
                        "请单击科目栏选择科目。"),
         true, false},
        {QStringLiteral("导出失败：/home/user/exports/a_very_long_folder_name_without_any_break_in_it_at_all/"), false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        g_last_message = c.text;
        shell::信息 box;
        EXPECT_EQ(box.height() > 129, c.taller);
        EXPECT_EQ(box.width() > 360, c.wider);
        if (!c.taller && !c.wider) {
            EXPECT_EQ(box.size(), QSize(360, 129));
            EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("按钮1"))->geometry(), QRect(140, 84, 80, 28));
        }
        EXPECT_EQ(cut(c.text), QString());
    }
}
