#pragma once
// Protection of the secrets the program keeps in local files (the login
// list, the configuration file): authenticated encryption with a key that
// lives outside the program, in the user's data folder, readable by the
// user alone.
//
// A protected text looks like "ENC1:" followed by base64url (no padding) of
// the 24-byte nonce and the sealed message. It holds no blank, comma,
// semicolon or equals sign, so it travels unharmed through the
// comma-separated login list, INI values and trimming.
#include <QString>

#include <optional>

namespace vexalon2 {

// The key file: "clave-local.key" in the data folder (CarpetaSistema).
QString archivoClave();

// Seals `texto` under the local key, with a fresh random nonce each time.
// The empty text stays empty. Creates the key on first use. Raises
// core::VbError when the key file cannot be created or must not be used
// (readable by others, owned by someone else, damaged).
QString protegeTexto(const QString& texto);

// Opens a text sealed by protegeTexto. No value for a text that is not a
// sealed text, was altered, or was sealed under another key; the empty
// text gives the empty text. Raises core::VbError for key-file trouble as
// protegeTexto does.
std::optional<QString> abreTexto(const QString& protegido);

} // namespace vexalon2
