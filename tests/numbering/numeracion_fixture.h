/*
 * Gives the numbering tests a parameterised fixture that writes rows as plain SQL text and reads
 * single values back. The row helpers all end in one generic insert, and a number book is then
 * completed by an update on the columns of its letter. Values travel as ready SQL literals, so
 * text has to be quoted first while numbers and NULL go in bare. The base set-up runs before
 * anything else here, and the book number shared through numbering::gTalonario is zeroed right
 * after it.
 */
#pragma once
// The suite's schema on SQLite or PostgreSQL with the main database object
// open, and small helpers to write number books, documents, entries,
// articles and stock rows as the tests need them.
#include "app/settings_fixture.h"
#include "numbering/numeracion.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace numeraciontest {

using Columnas = std::initializer_list<std::pair<const char*, QString>>;

class EnMotores : public settingstest::EnMotores {
protected:
    void SetUp() override {
        settingstest::EnMotores::SetUp();
        // This global outlives a test, so a book chosen by the previous one would otherwise carry
        // over.
        numbering::gTalonario = 0;
    }
    // False after a skip or a fatal failure; test bodies return on it before they touch the
    // database.
    bool listo() const { return !IsSkipped() && !HasFatalFailure(); }

public:
    // A statement on a connection of its own.
    void sql(const QString& texto) const { bd_.exec(texto); }

    // One row; the values are SQL literals as written.
    void fila(const QString& tabla, Columnas columnas) {
        // Both lists are filled in one pass, so the names and values keep the same order in the
        // statement.
        QStringList nombres, valores;
        for (const auto& [n, v] : columnas) {
            nombres << QString::fromLatin1(n);
            valores << v;
        }
        // The three texts are substituted in one pass, so a %1 inside a value is not taken for a
        // place marker.
        bd_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, nombres.join(QLatin1Char(',')),
                                                                        valores.join(QLatin1Char(','))));
    }
    // A number book of one letter, its range from 1 to `hasta`.
    void libro(const QString& letra, const QString& tc, int talonario, const QString& ultimo,
               const QString& hasta = QStringLiteral("99999999"), const QString& letras = QStringLiteral("NULL"),
               const QString& unegocio = QStringLiteral("NULL"), const QString& sucursal = QStringLiteral("1")) {
        fila(QStringLiteral("V_TA_CPTE"), {{"CODIGO", q(tc)},
                                           {"TALONARIO", QString::number(talonario)},
                                           {"SISTEMA", q(QStringLiteral("STOCK"))},
                                           {"LETRAS", letras},
                                           {"UNEGOCIO", unegocio},
                                           {"A_SUC_DEFAULT", sucursal}});
        // The letter is the column prefix: "X" sets X_ULTIMO_NRO, X_NRO_HASTA and so on. The first
        // arg() fills %1 to %5 and leaves %6 to the book number.
        bd_.exec(QStringLiteral("UPDATE V_TA_CPTE SET %1_SUC_DEFAULT = %2, %1_ULTIMO_NRO = %3, %1_NRO_DESDE = 1, "
                                "%1_NRO_HASTA = %4 WHERE CODIGO = %5 AND TALONARIO = %6")
                     .arg(letra, sucursal, ultimo, hasta, q(tc))
                     .arg(talonario));
    }
    void libroX(const QString& tc, int talonario, const QString& ultimo, const QString& hasta = QStringLiteral("99999999"),
                const QString& letras = QStringLiteral("NULL"), const QString& unegocio = QStringLiteral("NULL"),
                const QString& sucursal = QStringLiteral("1")) {
        libro(QStringLiteral("X"), tc, talonario, ultimo, hasta, letras, unegocio, sucursal);
    }
    void libroA(const QString& tc, int talonario, const QString& ultimo, const QString& hasta = QStringLiteral("99999999"),
                const QString& letras = QStringLiteral("NULL"), const QString& unegocio = QStringLiteral("NULL"),
                const QString& sucursal = QStringLiteral("1")) {
        libro(QStringLiteral("A"), tc, talonario, ultimo, hasta, letras, unegocio, sucursal);
    }
    void stock(const QString& tc, const QString& id) {
        fila(QStringLiteral("V_MV_STOCK"), {{"TC", q(tc)}, {"IDCOMPROBANTE", q(id)}, {"IDARTICULO", q(QStringLiteral("A1"))}});
    }
    vb::Value valor(const QString& sql) const { return bd_.valor(sql); }
    double numero(const QString& sql) const {
        const vb::Value v = bd_.valor(sql);
        // NULL, for example a sum over no rows, reads as -1.
        return v.isNull() ? -1 : v.toDouble();
    }

    static QString q(const QString& s) { return QStringLiteral("'") + s + QStringLiteral("'"); }
};

} // namespace numeraciontest

#define NUMERACION_ON_ENGINES(Suite) SETTINGS_ON_ENGINES(Suite)
