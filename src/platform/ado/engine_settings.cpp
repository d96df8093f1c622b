#include "platform/ado/engine_settings.h"

#include "platform/ado/errors.h"
#include "platform/core/privado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ado {

namespace {

EngineSettings& current() {
    static EngineSettings s;
    return s;
}

[[noreturn]] void badName(const QString& why) {
    raise(hr::Fail, why, QStringLiteral("SQLite"));
}

} // namespace

void setEngineSettings(const EngineSettings& settings) { current() = settings; }

const EngineSettings& engineSettings() { return current(); }

QString sqliteFolder() {
    const QString f = current().dataFolder;
    return f.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : f;
}

QString sqliteDatabasePath(const QString& database) {
    const QString name = database.trimmed();
    if (name.isEmpty())
        badName(QStringLiteral("No se indicó el nombre de la base de datos."));
    // The name comes from the connection text, which the login window and the
    // command line fill: it must name a file in the data folder and nothing else.
    bool ok = !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1String(".."));
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            ok = false;
    if (!ok)
        badName(QStringLiteral("El nombre de base de datos «%1» no es válido: use solo letras, números, "
                               "guion bajo, guion y punto.")
                    .arg(name));
    const QDir dir(sqliteFolder());
    const QString file = name + QStringLiteral(".sqlite");
    if (!QFileInfo::exists(dir.filePath(file))) {
        const QStringList found = dir.entryList({QStringLiteral("*.sqlite")}, QDir::Files);
        for (const QString& f : found)
            if (f.compare(file, Qt::CaseInsensitive) == 0)
                return dir.filePath(f);
    }
    return dir.filePath(file);
}

bool createSqliteDatabase(const QString& database) {
    const QString path = sqliteDatabasePath(database);
    if (QFileInfo::exists(path))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An empty file is an empty SQLite database. Only its owner may read it;
    // SQLite gives its journals the same mode.
    if (!core::createPrivateFile(path))
        raise(hr::Fail, QStringLiteral("No se pudo crear la base de datos «%1».").arg(path), QStringLiteral("SQLite"));
    return true;
}

} // namespace ado
