/*
 * Checks the text layer for Windows-1252 files: converting characters to bytes and back, cutting
 * text into lines and joining it again, and reading and writing whole files. File tests work in a
 * temporary folder and compare raw bytes where the encoding matters. Failures are compared by
 * Visual Basic error number through errorOf.
 */
#include "platform/vb/codec.h"

#include "vb_test_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vbtest::errorOf;

namespace {

// Windows-1252 leaves a few bytes, such as 0x81, without a character; they must survive the round
// trip too.
TEST(Cp1252, EveryByteRoundTripsAndTheSpecialsMapToTheirCharacters) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = vb::fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(vb::toCp1252(text), all);
    EXPECT_TRUE(vb::fitsCp1252(text));

    const struct { char16_t ch; unsigned char byte; } specials[] = {
        {u'€', 0x80}, {u'‚', 0x82}, {u'ƒ', 0x83}, {u'…', 0x85}, {u'Š', 0x8A}, {u'Œ', 0x8C},
        {u'Ž', 0x8E}, {u'‘', 0x91}, {u'”', 0x94}, {u'–', 0x96}, {u'—', 0x97}, {u'™', 0x99},
        {u'œ', 0x9C}, {u'Ÿ', 0x9F}, {u'ñ', 0xF1}, {u'Ñ', 0xD1}, {u'á', 0xE1}, {u'º', 0xBA},
    };
    for (const auto& s : specials) {
        // Each byte became one character, so the byte's value is also its index in text.
        EXPECT_EQ(text.at(s.byte), QChar(s.ch)) << int(s.byte);
        EXPECT_EQ(vb::toCp1252(QString(QChar(s.ch))), QByteArray(1, char(s.byte))) << int(s.byte);
    }
}

TEST(Cp1252, UnmappableCharactersBecomeOneQuestionMarkEach) {
    EXPECT_EQ(vb::toCp1252(QStringLiteral(u"a日b")), QByteArray("a?b"));
    EXPECT_EQ(vb::toCp1252(QStringLiteral(u"Āx")), QByteArray("?x"));
    // This character takes two UTF-16 units in a QString, yet must give one question mark, not
    // two.
    EXPECT_EQ(vb::toCp1252(QString::fromUtf8("\xF0\x9F\x98\x80!")), QByteArray("?!"));  // outside the BMP
    EXPECT_FALSE(vb::fitsCp1252(QStringLiteral(u"日")));
}

TEST(Lines, SplitAcceptsEveryLineEnd) {
    // CR LF is one line end, while a lone CR or LF is one each, so "\n\r" makes two and leaves an
    // empty line between. A final line end opens no further line.
    const struct { const char* text; QStringList lines; } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"\r\n", {""}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::splitLines(QString::fromUtf8(c.text)), c.lines) << c.text;
    // Every line gets its CR LF, the last included, so splitting the result gives the same list
    // back.
    EXPECT_EQ(vb::joinLines({"a", "", "b"}), QStringLiteral("a\r\n\r\nb\r\n"));
    EXPECT_EQ(vb::joinLines({}), QString());
}

TEST(Lines, FilesAreWindows1252WithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    vb::writeTextLines(path, {QStringLiteral(u"Año"), QStringLiteral(u"€ 5")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // In Windows-1252 ñ is the single byte F1 and € is 80.
    EXPECT_EQ(f.readAll(), QByteArray("A\xF1o\r\n\x80 5\r\n"));
    f.close();

    vb::appendTextLines(path, {QStringLiteral("x")});
    EXPECT_EQ(vb::readTextLines(path), (QStringList{QStringLiteral(u"Año"), QStringLiteral(u"€ 5"), "x"}));

    // Writing replaces the file, so the three earlier lines are gone when it is read back.
    vb::writeTextLines(path, {QStringLiteral(u"ñ")}, vb::TextEncoding::Utf8);
    EXPECT_EQ(vb::readTextLines(path, vb::TextEncoding::Utf8), QStringList{QStringLiteral(u"ñ")});

    // A file written elsewhere with bare LF and no final line end.
    const QString lf = dir.filePath(QStringLiteral("lf.txt"));
    QFile g(lf);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("uno\ndos\rtres");
    // Closing flushes the buffered bytes; the reader opens the file by its path and would
    // otherwise miss them.
    g.close();
    vb::TextLineReader reader(lf);
    QStringList got;
    while (!reader.atEnd()) got << reader.readLine();
    EXPECT_EQ(got, (QStringList{"uno", "dos", "tres"}));
    // Reading past the last line is error 62, so callers must test atEnd() first.
    EXPECT_EQ(errorOf([&] { reader.readLine(); }), 62);
}

TEST(Lines, MissingFileOrFolderRaises) {
    QTemporaryDir dir;
    EXPECT_EQ(errorOf([&] { vb::readTextLines(dir.filePath(QStringLiteral("none.txt"))); }), 53);
    // The folder "no" does not exist and is not created: a missing folder is 76, a missing file
    // 53.
    EXPECT_EQ(errorOf([&] { vb::writeTextLines(dir.filePath(QStringLiteral("no/x.txt")), {"a"}); }), 76);
}

} // namespace
