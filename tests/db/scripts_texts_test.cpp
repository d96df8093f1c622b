/*
 * Pins, character by character, the texts that loteTransaccion and textoErroresScript return: the
 * batch that opens a transaction ahead of a script's statements, and the numbered list built from
 * an ado::Errors collection.
 */
#include "db/scripts.h"

#include <gtest/gtest.h>

using namespace db;

TEST(ScriptTexts, BatchAroundTheScriptsStatements) {
    // A script as the statement builder leaves it: empty, statement, empty, statement, empty.
    EXPECT_EQ(loteTransaccion(QStringList{QString(), QStringLiteral("A"), QString(), QStringLiteral(" B "), QString()}),
              QStringLiteral("BEGIN TRANSACTION \r\r\rA\r B \r"));
    // A list of blanks, or one with no entries, gives an empty text, so no transaction is opened
    // without a statement in it.
    EXPECT_EQ(loteTransaccion(QStringList{QString(), QStringLiteral("   "), QString()}), QString());
    EXPECT_EQ(loteTransaccion(QStringList{}), QString());
    EXPECT_EQ(loteTransaccion(QStringLiteral("A\r\nB")), QStringLiteral("BEGIN TRANSACTION \r\rA\r\nB\r"));
}

TEST(ScriptTexts, MessageListsEveryErrorButTheLast) {
    const ado::Error dup(0, 2627, QStringLiteral("23000"), QStringLiteral("Violation of PRIMARY KEY"));
    const ado::Error fk(0, 547, QStringLiteral("23000"), QStringLiteral("Conflicto de clave"));
    const ado::Error fin(0, 3621, QStringLiteral("01000"), QStringLiteral("The statement has been terminated."));
    ado::Errors e;
    e.set({dup});
    EXPECT_EQ(textoErroresScript(e), QStringLiteral("2627 : Violation of PRIMARY KEY\r\n"));
    // The last error is dropped only when another precedes it, so one error and two errors give
    // the same text here.
    e.set({dup, fin});
    EXPECT_EQ(textoErroresScript(e), QStringLiteral("2627 : Violation of PRIMARY KEY\r\n"));
    e.set({dup, fk, fin});
    EXPECT_EQ(textoErroresScript(e), QStringLiteral("2627 : Violation of PRIMARY KEY\r\n547 : Conflicto de clave\r\n"));
}
