#pragma once
// What every benchmark's SQLite database shares: the engine pointed at a
// throw-away folder, the database made there, and the program's connection
// text and database object over it. Each benchmark makes its own data.
#include "db/dbdll.h"
#include "platform/ado/engine_settings.h"

#include <QString>

namespace banco {

// Points the engine at `carpeta` and makes the database `nombre` there.
inline void creaBase(const QString& carpeta, const QString& nombre) {
    ado::EngineSettings s;
    s.dataFolder = carpeta;
    ado::setEngineSettings(s);
    ado::createSqliteDatabase(nombre);
}

// The connection text the program opens the database `nombre` with.
inline QString textoConexion(const QString& nombre) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=local;Database =%1;UId=%1;Pwd=%1;Connect Timeout=5;").arg(nombre);
}

// Opens the program's database object on `nombre` (user and password named
// alike); false when it did not open.
inline bool abreBaseDatos(const QString& nombre, bool validaAdmin) {
    db::DB_Dll& d = db::gBaseDatos();
    d.gServidor = QStringLiteral("local");
    d.gDbName = nombre;
    d.gUsuario = nombre;
    d.gUserPassWord = nombre;
    d.OpenServerADODB(false, 3, QString(), validaAdmin, false);
    return d.gOpenFlag;
}

} // namespace banco
