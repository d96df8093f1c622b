// Inserts written as texts run with their values bound once their form is
// known: what they store, what they report and how they fail stay those of
// the text itself.
#include "ado_fixture.h"

#include "platform/sql/dialect.h"

using adotest::expectError;

namespace {

class ParameterisedTexts : public adotest::AdoFixture {
protected:
    void SetUp() override {
        sql::clearTranslationCache();
        AdoFixture::SetUp();
    }

    // An article insert of one form; the first runs as written, the third on
    // with bound values.
    QString insert(const QString& code, const QString& description = QStringLiteral("It''s ")) const {
        return QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, costo, cantidad, peso, alta, activo) "
                              "VALUES ('%1', N'%2', '0002', 12.5, -7, 0.125, '05/03/2024', 1)")
            .arg(code, description);
    }

    long nativeError() const { return cn_.Errors().Count() ? cn_.Errors().Item(0).NativeError() : 0; }
};

TEST_P(ParameterisedTexts, ValuesReadBackAsFromTheTextItself) {
    for (int i = 1; i <= 4; ++i) {
        long affected = 0;
        cn_.Execute(insert(QStringLiteral("P%1").arg(i)), &affected, ado::adExecuteNoRecords);
        EXPECT_EQ(affected, 1);
    }
    ASSERT_TRUE(sql::translateParameterised(insert(QStringLiteral("P5")), GetParam()))
        << "the form is known by now";

    ado::Recordset rs = cn_.Execute(QStringLiteral(
        "SELECT codigo, descripcion, costo, cantidad, peso, alta, activo FROM articulo WHERE codigo LIKE 'P%' ORDER BY codigo"));
    std::vector<std::vector<std::pair<long, QString>>> rows;   // per field: ADO type and text
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<std::pair<long, QString>> row;
        for (long f = 1; f < rs.Fields().Count(); ++f) {
            const vb::Value v = rs.Fields(f).Value();
            row.emplace_back(rs.Fields(f).Type(), QStringLiteral("%1:%2").arg(v.varType()).arg(v.text()));
        }
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 4u);
    for (size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], rows[0]) << "row " << r + 1;
    EXPECT_EQ(scalar(QStringLiteral("SELECT descripcion FROM articulo WHERE codigo = 'P4'")).text(), "It's ");
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = 'P4'")).toDouble(), -7.0);
}

TEST_P(ParameterisedTexts, ErrorsAsFromTheTextItself) {
    for (int i = 1; i <= 2; ++i)
        cn_.Execute(insert(QStringLiteral("E%1").arg(i)));
    // Each failure once through a form of its own (a blank more: run as
    // written) and once through the known form: the same error.
    const struct {
        QString code;
        QString description;
    } failures[] = {
        {QStringLiteral("E1"), QStringLiteral("dup")},                                // duplicate key
        {QStringLiteral("E9"), QStringLiteral("una descripcion demasiado larga")},   // too long
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.description.toStdString());
        const QString known = insert(f.code, f.description);
        const QString asWritten = QString(known).replace(QStringLiteral("VALUES ("), QStringLiteral("VALUES  ("));
        long numberWritten = 0, nativeWritten = 0;
        try {
            cn_.Execute(asWritten);
            ADD_FAILURE() << "no error as written";
        } catch (const core::VbError& e) {
            numberWritten = e.number();
            nativeWritten = nativeError();
        }
        expectError(numberWritten, [&] { cn_.Execute(known); });
        EXPECT_EQ(nativeError(), nativeWritten);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM articulo WHERE codigo LIKE 'E%'")).toDouble(), 2.0);
}

// Literals of every form, each stored once by a text run as written and once
// by a text of a form already known (its values bound): the same value of
// the same type, or the same error.
TEST_P(ParameterisedTexts, EveryLiteralFormStoresWhatTheTextItselfStores) {
    const bool lite = sqlite();
    native(cn_, QStringLiteral("CREATE TABLE formas (k integer, %1, i integer, d %2, m %3, f %4)")
                    .arg(textColumn("t", 12), lite ? QStringLiteral("FLOAT") : QStringLiteral("double precision"),
                         lite ? QStringLiteral("MONEY") : QStringLiteral("numeric(19,4)"),
                         lite ? QStringLiteral("DATETIME") : QStringLiteral("timestamp")));
    enum Taken { Both, SQLiteOnly, Neither };   // whether the known form binds the value
    const struct {
        const char* column;
        const char* literal;
        Taken taken;
    } cases[] = {
        {"t", "'abc'", Both},
        {"t", "''", Neither},              // the server's date for an empty text
        {"t", "'   '", Neither},
        {"t", "'It''s'", Both},
        {"t", "''''", Both},
        {"t", "N'ñandú'", Both},
        {"t", "n'minúscula'", Both},
        {"t", "'  relleno  '", Both},
        {"t", "'x, y)'", Both},            // the form's own pieces inside the value
        {"t", "'a?b'", Both},
        {"t", "'12'", Both},
        {"t", "'0012'", Both},
        {"t", "'-5'", Both},
        {"t", "'1.2.10'", Neither},        // read as a date by the translation
        {"t", "'05/03/2024'", Neither},    // reads as a date
        {"t", "'demasiado largo aquí'", Both},   // too long: the same error
        {"t", "12", Both},
        {"t", "-0.5", SQLiteOnly},
        {"i", "0", Both},
        {"i", "-5", Both},
        {"i", "007", Both},
        {"i", "-0", Both},
        {"i", "123456789012", Both},
        {"i", "2147483648", Both},
        {"i", "12345678901234567890", Neither},   // beyond 64 bits
        {"i", "- 5", Both},
        {"i", "'12'", Both},
        {"i", "0x1F", Neither},
        {"i", "NULL", Neither},
        {"i", "(5)", Neither},
        {"d", "0.25", SQLiteOnly},
        {"d", "-1.5", SQLiteOnly},
        {"d", ".5", SQLiteOnly},
        {"d", "-.5", SQLiteOnly},
        {"d", "5.", SQLiteOnly},
        {"d", "-0.0", Neither},
        {"d", "1e3", Neither},
        {"d", "1.5E-3", Neither},
        {"d", "0.1234567890123456", Neither},     // more digits than a double holds exactly
        {"d", "12345678.9012345", SQLiteOnly},
        {"d", "3", Both},
        {"m", "12.5", SQLiteOnly},
        {"m", "-7", Both},
        {"m", "0.0001", SQLiteOnly},
        {"f", "'2024-03-05 10:30'", Neither},
        {"f", "'05/03/2024'", Neither},
    };
    // What the row of key `k` holds, field by field: ADO type, value type and text.
    const auto row = [&](int k) {
        QString out;
        const QString what = lite ? QStringLiteral("SELECT t, i, d, m, f, typeof(t), typeof(i), typeof(d), typeof(m), "
                                                   "typeof(f) FROM formas WHERE k = %1")
                                  : QStringLiteral("SELECT t, i, d, m, f FROM formas WHERE k = %1");
        ado::Recordset rs = cn_.Execute(what.arg(k));
        if (rs.Eof())
            return QStringLiteral("(ninguna)");
        for (long f = 0; f < rs.Fields().Count(); ++f) {
            const vb::Value v = rs.Fields(f).Value();
            out += QStringLiteral("%1:%2:%3 ").arg(rs.Fields(f).Type()).arg(v.varType()).arg(v.text());
        }
        return out;
    };
    // Runs a text: "ok", or the error's number and native error.
    const auto run = [&](const QString& text) {
        try {
            cn_.Execute(text, nullptr, ado::adExecuteNoRecords);
            return QStringLiteral("ok");
        } catch (const core::VbError& e) {
            return QStringLiteral("error %1/%2").arg(e.number()).arg(nativeError());
        }
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.literal);
        const QString form = QStringLiteral("INSERT INTO formas (k, %1) VALUES (%2, %3)").arg(QLatin1String(c.column));
        const QString literal = QString::fromUtf8(c.literal);
        // As written: the first text of its form.
        sql::clearTranslationCache();
        const int written = ++k;
        const QString asWritten = run(form.arg(written).arg(literal));
        // Known: two texts of the form with a plain value teach it, then the case.
        const QString plain = QString::fromLatin1(*c.column == 't' || *c.column == 'f' ? "'p'" : "1");
        for (int i = 0; i < 2; ++i)
            run(form.arg(1000 + k * 10 + i).arg(plain));
        const int known = ++k;
        const QString text = form.arg(known).arg(literal);
        // The key is always taken out; the case's value beside it when it may be.
        const auto p = sql::translateParameterised(text, GetParam());
        ASSERT_TRUE(p);
        const bool taken = p->values.size() == 2;
        EXPECT_EQ(taken, c.taken == Both || (c.taken == SQLiteOnly && lite));
        EXPECT_EQ(run(text), asWritten);
        EXPECT_EQ(row(known), row(written));
    }
}

ADO_ON_ENGINES(ParameterisedTexts);

} // namespace
