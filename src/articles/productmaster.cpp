/*
 * Looks up a barcode in a web service, downloads pictures and icons to files, and holds the
 * address and file-name helpers this needs. The address methods build each request from
 * URL_SERVICE and API_KEY, so both must be set, normally through configureFromSettings, before a
 * lookup or download. httpGet does the transfer and answers with an HttpAnswer; GetProductInfo
 * turns its body into the client's public fields and prices_, while httpDownload writes it to
 * disk. JSON values of the wrong kind are thrown as VbError and end up in ErrMessage. Calls block
 * in a local event loop until the request has ended.
 */
#include "articles/productmaster.h"

#include "app/settings.h"
#include "articles/json.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/controls/listview.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/vb/codec.h"
#include "platform/vb/filewriter.h"

#include <QDir>
#include <cctype>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace articles {

const QString ProductMasterClient::DefaultServiceUrl = QStringLiteral("http://productmaster.local/api/v1");
const QString ProductMasterClient::DefaultApiKey = QStringLiteral("0000-DEMO-KEY");

namespace {

// GetProductInfo catches what is thrown here and keeps just the description as ErrMessage; the
// number is dropped there.
[[noreturn]] void fail(const QString& description, long number = core::err::TypeMismatch)
{
    throw core::VbError(number, description);
}

bool isHttpAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

const QString NotHttp = QStringLiteral("La dirección del servicio no es válida: solo se admiten direcciones http o https.");

} // namespace

// Until this has run, or the window has set URL_SERVICE itself, the addresses start with
// "/ProductInfo/" or the like, have no scheme, and httpGet refuses them. Trimming comes before the
// empty test, so a setting made of blanks also falls back.
void ProductMasterClient::configureFromSettings()
{
    URL_SERVICE = app::Cfg(QStringLiteral("WS_PRODUCTINFO_URL")).trimmed();
    API_KEY = app::Cfg(QStringLiteral("WS_PRODUCTINFO_API_KEY")).trimmed();
    if (URL_SERVICE.isEmpty())
        URL_SERVICE = DefaultServiceUrl;
    if (API_KEY.isEmpty())
        API_KEY = DefaultApiKey;
}

// The barcode is a path segment, so a blank becomes "%20"; the key is a query value, where "+"
// stands for a blank. Barcode "77 1" gives ".../ProductInfo/77%201?ApiKey=...". A barcode over
// URLEncode's limit raises VbError here, before a request exists.
QString ProductMasterClient::productInfoAddress(const QString& barcode) const
{
    return URL_SERVICE + QStringLiteral("/ProductInfo/") + URLEncode(barcode, false) + QStringLiteral("?ApiKey=")
           + URLEncode(API_KEY, true);
}

QString ProductMasterClient::productImageAddress(const QString& barcode, bool withFormat) const
{
    return URL_SERVICE + QStringLiteral("/ProductImage/") + URLEncode(barcode, false) + QStringLiteral("?ApiKey=")
           + URLEncode(API_KEY, true) + (withFormat ? QStringLiteral("&format=JPG") : QString());
}

// Unlike the barcode in the other two addresses, the commerce is encoded with "+" for blanks
// although it sits in the path: "Casa Norte" is sent as "Casa+Norte".
QString ProductMasterClient::commerceIconAddress(const QString& commerce, bool withFormat) const
{
    return URL_SERVICE + QStringLiteral("/CommerceFavIcon/") + URLEncode(commerce, true) + QStringLiteral("?ApiKey=")
           + URLEncode(API_KEY, true) + (withFormat ? QStringLiteral("&format=ICO") : QString());
}

QString ProductMasterClient::masked(QString text) const
{
    return maskSecret(std::move(text), API_KEY);
}

// Replaces three spellings of the secret: as it is, as URLEncode writes it, and as UTF-8
// percent-encoding. A key "a b" is therefore found as "a b", "a+b" and "a%20b". Empty forms are
// skipped because replacing an empty text in a QString would insert "***" between all characters.
QString maskSecret(QString text, const QString& secret)
{
    const QString API_KEY = secret;
    // The key must not reach a message: Qt's error texts may quote the address.
    for (const QString& form : {API_KEY, URLEncode(API_KEY, true), QString::fromUtf8(QUrl::toPercentEncoding(API_KEY))})
        if (form.size() > 0)
            text.replace(form, QStringLiteral("***"));
    return text;
}

// Turns Qt's asynchronous request into a blocking call. The manager, the reply and the loop live
// only for this call, so nothing is shared between two requests.
HttpAnswer httpGet(const QString& address, int timeoutSeconds, qint64 maxAnswerBytes, const QString& secret)
{
    HttpAnswer a;
    if (!isHttpAddress(address)) {
        a.error = NotHttp;
        return a;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address, QUrl::StrictMode)};
    // Qt expects milliseconds, so 30 becomes 30000. On expiry Qt aborts the reply, which emits
    // finished and so ends the loop below. A value of 0 would switch the timeout off.
    request.setTransferTimeout(timeoutSeconds * 1000);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    bool tooLarge = false;
    // The announced total is tested as well as the bytes received, so an oversized answer can be
    // stopped at the first progress signal; total is -1 when the length is unknown, and then the
    // received count alone decides. abort() emits finished, which ends the loop, and tooLarge
    // tells this ending from a network failure.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (received > maxAnswerBytes || total > maxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and entering the loop then
    // would wait forever. User input is held back during the wait so that clicks and keys cannot
    // re-enter the window; other events, such as timers, still run.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (tooLarge) {
        a.error = QStringLiteral("La respuesta del servicio supera el tamaño admitido.");
    } else {
        // The presence of a status, not Qt's error code, separates an HTTP answer from a transport
        // failure. A 404 comes back with status 404, its body and an empty error, so callers must
        // test the status themselves.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            a.status = status.toInt();
            a.body = reply->readAll();
            a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        } else {
            a.error = maskSecret(reply->errorString(), secret);
        }
    }
    // The loop has returned, so no signal of the reply is being handled and it can be deleted
    // directly.
    delete reply;
    return a;
}

// Fetches, decodes and reads the answer in order, writing the public fields as it goes. A failure
// halfway, say in the second price, leaves the new description and the prices read so far in
// place, so callers must look at the result before using them.
bool ProductMasterClient::GetProductInfo(const QString& barcode)
{
    ErrMessage.clear();
    try {
        const HttpAnswer a = httpGet(productInfoAddress(barcode), timeoutSeconds, maxAnswerBytes, API_KEY);
        if (!a.error.isEmpty()) {
            ErrMessage = a.error;
            return false;
        }
        if (a.status != 200) {
            ErrMessage = QStringLiteral("HTTP Status = ") + QString::number(a.status);
            return false;
        }
        QString body;
        {
            // Takes the text after "charset=" (8 characters) up to the next ";" and drops quotes:
            // 'application/json; charset="ISO-8859-1"' gives ISO-8859-1. Without a charset, or
            // with one the decoder does not know, the body is read as UTF-8.
            const qsizetype at = a.contentType.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
            QString charset = at >= 0 ? a.contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed() : QString();
            charset.remove(QLatin1Char('"'));
            const QByteArray name = charset.isEmpty() ? QByteArray("UTF-8") : charset.toLatin1();
            QStringDecoder decoder(name.constData());
            body = decoder.isValid() ? decoder.decode(a.body) : QString::fromUtf8(a.body);
        }
        // The kind of answer is chosen by a text search, not by parsing. The pattern has no
        // blanks, so '{ "data": ...' does not match and falls through to the last case, where the
        // whole body becomes the message.
        if (body.contains(QStringLiteral("{\"data\":"), Qt::CaseInsensitive)) {
            const json::Value root = json::LeerJson(body);
            if (root.isEmpty()) {
                ErrMessage = QStringLiteral("Error parsing JSON");
                return false;
            }
            const json::Value& data = root.member(QStringLiteral("data"));
            if (!data.isObject())
                fail(QStringLiteral("Object required"), 424);
            // Of the product's own fields, the description is the one that must not be null; the
            // four after it are stored as asText returns them.
            const json::Value& description = data.member(QStringLiteral("description"));
            if (description.isNull())
                fail(QStringLiteral("Invalid use of Null"), core::err::InvalidUseOfNull);
            Description = description.asText();
            ImageLinkToDownload = data.member(QStringLiteral("imageLinkToDownload")).asText();
            ImageName = data.member(QStringLiteral("imageName")).asText();
            DescriptionBrand = data.member(QStringLiteral("descriptionBrand")).asText();
            DescriptionUnitOfMeasurement = data.member(QStringLiteral("descriptionUnitOfMeasurement")).asText();

            // The list starts with one blank entry; each round fills the last entry and adds
            // another only while i < n. With two prices that gives exactly two entries. With an
            // empty price list the blank entry stays, with an invalid date, so prices() still has
            // size 1 after a successful lookup.
            prices_.assign(1, PrecioReferencia{});
            const json::Value& list = data.member(QStringLiteral("prices"));
            if (!list.isArray() && !list.isObject())
                fail(QStringLiteral("Object required"), 424);
            const int n = list.count();
            for (int i = 1; i <= n; ++i) {
                const json::Value& entry = list.at(i);
                // One null in a price entry ends the whole lookup, not just that entry.
                auto field = [&](const char* name) -> const json::Value& {
                    const json::Value& v = entry.member(QString::fromLatin1(name));
                    if (v.isNull())
                        fail(QStringLiteral("Invalid use of Null"), core::err::InvalidUseOfNull);
                    return v;
                };
                PrecioReferencia& p = prices_.back();
                p.commerce = field("commerce").asText();
                // Reads year, month and day by position: "2024-03-15T10:00" gives 2024, 03 and 15.
                // The separators are not looked at and what follows the tenth character is
                // ignored. QDate's check then refuses days such as 2023-02-30.
                const QString date = field("priceDate").asText();
                bool okY = false, okM = false, okD = false;
                const QDate d(date.mid(0, 4).toInt(&okY), date.mid(5, 2).toInt(&okM), date.mid(8, 2).toInt(&okD));
                if (!okY || !okM || !okD || !d.isValid())
                    fail(QStringLiteral("Type mismatch"));
                p.priceDate = d;
                // The flag may arrive as a boolean, a number, or the text "true" or "false" in
                // either case; other texts end the lookup with a type mismatch.
                const json::Value& available = field("isAvailable");
                if (available.isBoolean())
                    p.isAvailable = available.boolValue();
                else if (available.isNumber())
                    p.isAvailable = !available.numberValue().digits.isEmpty();
                else if (available.asText().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
                    p.isAvailable = true;
                else if (available.asText().compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
                    p.isAvailable = false;
                else
                    fail(QStringLiteral("Type mismatch"));
                // A number sent as text is wrapped as a one-element JSON list, "12.5" becoming
                // "[12.5 ]", and read by the JSON reader. Quoted and plain numbers thus follow the
                // same rules, with a decimal point whatever the regional settings are.
                auto number = [&](const char* name) {
                    const json::Value& v = field(name);
                    if (v.isNumber())
                        return v.numberValue();
                    const json::Result r = json::read(QStringLiteral("[") + v.asText().trimmed() + QStringLiteral(" ]"));
                    if (!r.errors.isEmpty() || !r.value.at(1).isNumber())
                        fail(QStringLiteral("Type mismatch"));
                    return r.value.at(1).numberValue();
                };
                p.availableQuantity = number("availableQuantity").toLong();
                p.currentPrice = number("currentPrice").toCurrency();
                p.url = field("url").asText();
                if (i < n)
                    prices_.emplace_back();
            }
            return true;
        }
        // Reached only when the data pattern was not found. The known "not found" message is
        // replaced by a Spanish one, and a blank message by the whole body.
        if (body.contains(QStringLiteral("{\"error\":"), Qt::CaseInsensitive)) {
            const json::Value root = json::LeerJson(body);
            const json::Value& error = root.member(QStringLiteral("error"));
            if (!error.isObject())
                fail(QStringLiteral("Object required"), 424);
            const QString message = error.member(QStringLiteral("message")).asText();
            if (message.compare(QStringLiteral("BARCODE NOT FOUND"), Qt::CaseInsensitive) == 0)
                ErrMessage = QStringLiteral("No se ha encontrado el CODIGO de BARRAS en nuestro web service");
            else
                ErrMessage = message.trimmed().isEmpty() ? body : message;
            return false;
        }
        // An answer of neither kind, such as an HTML page, is shown as it came. An empty body
        // gives an empty ErrMessage together with false, so the result, not the message, tells
        // success.
        ErrMessage = body;
        return false;
    } catch (const core::VbError& e) {
        // Besides the failures raised above, this also receives URLEncode's "URL parameter too
        // long" for an overlong barcode or key.
        ErrMessage = masked(e.description());
        return false;
    }
}

bool ProductMasterClient::download(const QString& address, const QString& fileName, QString& errMessage) const
{
    return httpDownload(address, fileName, errMessage, timeoutSeconds, maxAnswerBytes, API_KEY);
}

// Removing the old file comes before the request, so after a transport error or a status other
// than 200 there is no file under that name, not even the earlier one.
bool httpDownload(const QString& address, const QString& fileName, QString& errMessage, int timeoutSeconds,
                  qint64 maxAnswerBytes, const QString& secret)
{
    const QString API_KEY = secret;
    errMessage.clear();
    // An earlier file of that name must never pass for this download.
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName)) {
        errMessage = QStringLiteral("No se pudo reemplazar el archivo ") + fileName;
        return false;
    }
    const HttpAnswer a = httpGet(address, timeoutSeconds, maxAnswerBytes, API_KEY);
    if (!a.error.isEmpty()) {
        errMessage = a.error;
        return false;
    }
    // Testing this before writing keeps the body of an error page from being saved as a picture.
    if (a.status != 200) {
        errMessage = QStringLiteral("HTTP Status: ") + QString::number(a.status);
        return false;
    }
    if (const vb::FileWriteResult escrito = vb::writeFile(fileName, a.body); !escrito) {
        errMessage = QStringLiteral("No se pudo grabar el archivo ") + fileName + QStringLiteral(": ") + escrito.reason();
        return false;
    }
    // Compares the size on disk with the bytes received: a 5120-byte body that left 4096 bytes on
    // disk is reported as a failure.
    if (QFileInfo(fileName).size() != a.body.size()) {
        errMessage = QStringLiteral("No se pudo grabar el archivo ") + fileName;
        return false;
    }
    return true;
}

// Only whether format is null counts. The default argument is null and adds nothing; a text such
// as "PNG", or an empty but non-null one, still asks for "&format=JPG". An overlong barcode raises
// VbError out of this method, whereas DownloadCommerceFavIcon turns that error into errMessage.
bool ProductMasterClient::DownloadProductImage(const QString& barcode, const QString& fileName, QString& errMessage,
                                               const QString& format)
{
    return download(productImageAddress(barcode, !format.isNull()), fileName, errMessage);
}

bool ProductMasterClient::DownloadCommerceFavIcon(const QString& commerce, const QString& fileName,
                                                  QString& errMessage, const QString& format)
{
    try {
        return download(commerceIconAddress(commerce, !format.isNull()), fileName, errMessage);
    } catch (const core::VbError& e) {
        errMessage = e.description();
        return false;
    }
}

// The steps share item: if adding the row fails and the remaining steps still run, item is null
// and each of them does nothing.
void ProductMasterClient::AddGetPriceListItem(ctl::ListView& list, const PrecioReferencia& price)
{
    ctl::ListItem* item = nullptr;
    const QLocale locale;
    const qint64 raw = price.currentPrice.raw();
    // Two decimals, half to even at the third, the regional separator, no grouping.
    auto priceText = [&] {
        // raw counts ten-thousandths. 123450 gives 1234 cents and a rest of 50; 1234 is even, so
        // it shows 12.34, while 123550 rounds up to 12.36. Division truncates towards zero, so the
        // rest of a negative price is negative too. The sign is taken from cents because whole is
        // 0 for -0.01 and would lose it.
        qint64 cents = raw / 100;
        const qint64 rest = raw % 100;
        if (rest > 50 || rest < -50 || ((rest == 50 || rest == -50) && cents % 2 != 0))
            cents += raw < 0 ? -1 : 1;
        const qint64 whole = cents / 100;
        const qint64 frac = cents < 0 ? -(cents % 100) : cents % 100;
        const QString sign = cents < 0 ? QStringLiteral("-") : QString();
        return sign + QString::number(whole < 0 ? -whole : whole) + locale.decimalPoint()
               + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
    };
    const std::vector<core::Step> steps = {
        [&] { item = &list.ListItems().Add(0, {}, price.commerce); },
        [&] { if (item) item->setSubItems(1, price.priceDate.toString(QStringLiteral("dd/MM/yy"))); },
        [&] { if (item) item->setSubItems(2, QStringLiteral("$ ") + priceText()); },
        [&] { if (item) item->setSubItems(3, QString::number(price.availableQuantity)); },
        [&] { if (item) item->setSubItems(4, price.isAvailable ? QStringLiteral("SI") : QStringLiteral("NO")); },
        [&] { if (item) item->setSubItems(5, price.url); },
    };
    core::runSteps(steps, [](const core::VbError& e) {
        return vexalon2::gUtiles().MuestraError(e, QStringLiteral("AddGetPriceListItem"));
    });
}

// ---------------------------------------------------------------- encoding

QString URLEncode(const QString& text, bool spaceAsPlus)
{
    if (text.size() > 2048)
        throw core::VbError(core::hresult(0x8004D700), QStringLiteral("URL parameter too long"),
                            QStringLiteral("URLUtility.URLEncode"));
    const QByteArray bytes = vb::toCp1252(text);
    QString out;
    out.reserve(bytes.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        // Plain char may be signed; without the cast a byte above 7F would be negative and index
        // outside hex below.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += QLatin1Char(char(c));
        } else if (c == ' ' && spaceAsPlus) {
            out += QLatin1Char('+');
        } else {
            // The high half of the byte comes first: "ñ" is F1 in Windows-1252 and becomes "%F1",
            // not the two escapes UTF-8 would need.
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

// Plus signs are replaced before the escapes are decoded, so an escaped plus survives: "a+b%2Bc"
// gives "a b+c".
QString URLDecode(const QString& text, bool plusAsSpace)
{
    QString t = text;
    if (plusAsSpace)
        t.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QByteArray bytes = vb::toCp1252(t);
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // An incomplete or non-hexadecimal escape is copied as it stands, so "100%" and "%4" come
        // back unchanged. The uchar casts matter because isxdigit is undefined for negative
        // values.
        if (bytes[i] == '%' && i + 2 < bytes.size() && isxdigit(uchar(bytes[i + 1])) && isxdigit(uchar(bytes[i + 2]))) {
            out.append(char(QByteArray(bytes.mid(i + 1, 2)).toInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(bytes[i]);
        }
    }
    return vb::fromCp1252(out);
}

// Replaces the refused characters first, then trims blanks and trailing dots, then deals with what
// is left: "a/b:c." becomes "a_b_c", "..." loses its dots and becomes "_", and "..a" becomes
// "_.a".
QString safeFileName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool bad = c.unicode() < 32 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?'
                         || c == u'"' || c == u'<' || c == u'>' || c == u'|';
        out += bad ? QChar(u'_') : c;
    }
    out = out.trimmed();
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    if (out.isEmpty() || out == u"." || out.startsWith(QStringLiteral("..")))
        out.replace(0, out.isEmpty() ? 0 : 1, QStringLiteral("_"));
    if (out.isEmpty())
        out = QStringLiteral("_");
    return out;
}

// QDir::filePath returns an absolute name unchanged, ignoring the folder, so the result depends on
// safeFileName having replaced separators and colons first.
QString fileInFolder(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(safeFileName(name));
}

} // namespace articles
