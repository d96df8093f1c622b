#pragma once
// A suite database with the main object open, and helpers to write the
// settings and number books a document layout reads.
#include "app/settings_fixture.h"
#include "documents/clscmncptes.h"
#include "documents/medidor.h"

namespace documentostest {

// 100 twips a letter: "n X" is n * 100 twips.
inline const documents::MedidorFijo kMedidor{100};
inline int X(int n) { return n * 100; }

class ConDocumentos : public settingstest::ConBase {
protected:
    void cfg(const QString& clave, const QString& valor) {
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', %1, %2)")
                     .arg(texto(clave), texto(valor)));
    }
    void tipo(const QString& codigo, const QString& sistema) {
        bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA) VALUES (%1, 1, %2)")
                     .arg(texto(codigo), texto(sistema)));
    }
    static QString texto(const QString& v) { return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }
};

class DocumentosEnMotores : public ConDocumentos, public ::testing::WithParamInterface<sql::Engine> {
protected:
    void SetUp() override { abreEn(GetParam()); }
};

} // namespace documentostest
