/*
 * Converts text between Chinese and Japanese character forms by menu code. Simplified and
 * traditional forms go through ICU transliterators wrapped in RunConverter, which cuts the text
 * into runs of the characters its rules name and caches each run's result. The Japanese directions
 * chain OpenCC configurations with those transliterations, and Chinese-to-Japanese also makes a
 * round trip through Shift_JIS. Every converter is a function-local static made on first use.
 */
#include "platform/text/conversion.h"

#include <QHash>
#include <memory>
#include <vector>
#include <opencc.h>
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

namespace platform::text {
namespace {

// ICU's Hans-Hant and Hant-Hans are rules over literal characters (some
// rules look at neighbouring characters: 余 after a numeral, 周 before one).
// No rule can match across a character that no rule names, so a text is
// converted run by run between such characters, and each distinct run only
// once: tables repeat their words.
class RunConverter {
public:
    // When ICU cannot create the transliterator it stays empty and convert() returns its input
    // unchanged; otherwise each UTF-16 unit at or above 0x80 in the rules text is marked as named,
    // so ASCII rule syntax never marks a character.
    explicit RunConverter(const char* id) {
        UErrorCode status = U_ZERO_ERROR;
        transliterator_.reset(
            icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            transliterator_.reset();
            return;
        }
        icu::UnicodeString rules;
        transliterator_->toRules(rules, false);
        for (int32_t i = 0; i < rules.length(); ++i)
            if (rules.charAt(i) >= 0x80) named_[rules.charAt(i)] = true;
    }

    // Copies unnamed characters one by one and hands each maximal run of named characters to
    // run(); if 中, 国 and 人 are named, "中国 a 人" gives the runs 中国 and 人, with " a " copied as it
    // is.
    QString convert(const QString& text) {
        if (!transliterator_) return text;
        QString out;
        out.reserve(text.size());
        qsizetype i = 0;
        while (i < text.size()) {
            if (!named(text[i])) {
                out += text[i++];
                continue;
            }
            qsizetype end = i;
            while (end < text.size() && named(text[end])) ++end;
            out += run(text.mid(i, end - i));
            i = end;
        }
        return out;
    }

private:
    // Characters outside the basic plane (surrogates) count as named.
    bool named(QChar ch) const { return ch.isSurrogate() || named_[ch.unicode()]; }

    const QString& run(const QString& text) {
        auto it = done_.constFind(text);
        if (it != done_.cend()) return *it;
        // The cache is emptied all at once when it holds more than 200000 runs, which bounds its
        // memory; runs seen later are simply transliterated again.
        if (done_.size() > 200000) done_.clear();
        icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        transliterator_->transliterate(s);
        return *done_.insert(text, QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length()));
    }

    std::unique_ptr<icu::Transliterator> transliterator_;
    std::vector<bool> named_ = std::vector<bool>(0x10000, false);
    QHash<QString, QString> done_;
};

QString transliterate(bool to_traditional_forms, const QString& text) {
    // Made once per direction; the conversion runs on the windows' thread.
    static RunConverter to_traditional("Hans-Hant");
    static RunConverter to_simplified("Hant-Hans");
    return (to_traditional_forms ? to_traditional : to_simplified).convert(text);
}

class OpenCC {
public:
    explicit OpenCC(const char* config) {
        handle_ = opencc_open(config);
        // opencc_open reports failure with the handle value -1; the configuration is then tried
        // under /usr/share/opencc/, and if that fails too ok() stays false and convert() returns
        // its input.
        if (handle_ == reinterpret_cast<opencc_t>(-1)) {
            const std::string full = std::string("/usr/share/opencc/") + config;
            handle_ = opencc_open(full.c_str());
        }
    }
    ~OpenCC() {
        if (ok()) opencc_close(handle_);
    }
    OpenCC(const OpenCC&) = delete;
    OpenCC& operator=(const OpenCC&) = delete;
    bool ok() const { return handle_ != reinterpret_cast<opencc_t>(-1); }
    QString convert(const QString& text) const {
        if (!ok()) return text;
        const QByteArray in = text.toUtf8();
        char* out = opencc_convert_utf8(handle_, in.constData(), size_t(in.size()));
        if (!out) return text;
        QString result = QString::fromUtf8(out);
        opencc_convert_utf8_free(out);
        return result;
    }

private:
    opencc_t handle_;
};

// The text as Shift_JIS holds it: characters it has no code for become "?".
QString through_shift_jis(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("Shift_JIS", &status);
    if (U_FAILURE(status)) return text;
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(conv, "?", 1, &status);
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    status = U_ZERO_ERROR;
    // The first call, with no buffer, only measures the byte count; the bytes are then decoded
    // with the same converter, so each character Shift_JIS cannot hold comes back as the "?"
    // substitute.
    const int32_t need = ucnv_fromUChars(conv, nullptr, 0, source, int32_t(text.size()), &status);
    std::string bytes(size_t(need) + 1, '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(conv, bytes.data(), int32_t(bytes.size()), source, int32_t(text.size()), &status);
    QString result(text.size() + 1, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(result.data()), int32_t(result.size()),
                                    bytes.data(), need, &status);
    ucnv_close(conv);
    if (U_FAILURE(status)) return text;
    result.truncate(n);
    return result;
}

bool plain_ascii(const QString& text) {
    for (QChar ch : text)
        if (ch.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

QString convert_by_code(const QString& text, int code) {
    using namespace conversion;
    if (code != kSimplifiedToTraditional && code != kTraditionalToSimplified && code != kChineseToJapanese &&
        code != kJapaneseToChinese)
        return text;
    // ASCII-only text returns before any converter is built, so such text never loads ICU or
    // OpenCC tables.
    if (plain_ascii(text)) return text;  // no Chinese or Japanese character to change
    switch (code) {
    case kSimplifiedToTraditional: return transliterate(true, text);
    case kTraditionalToSimplified: return transliterate(false, text);
    case kChineseToJapanese: {
        static const OpenCC t2jp("t2jp.json");
        // Code 6 makes the text traditional, applies t2jp, then keeps what Shift_JIS can hold;
        // code 7 runs jp2t first and then traditional to simplified.
        return through_shift_jis(t2jp.convert(transliterate(true, text)));
    }
    default: {
        static const OpenCC jp2t("jp2t.json");
        return transliterate(false, jp2t.convert(text));
    }
    }
}

}  // namespace platform::text
