#pragma once
// The product-master web-service client of the article window: looks a
// barcode up (description, brand, unit, picture name and link, reference
// prices at several commerces) and downloads the product picture and the
// commerces' icons to files. Requests are plain HTTP GETs; the service's key
// travels as the "ApiKey" parameter and never appears in a message or log.
#include "platform/vb/currency.h"

#include <QDate>
#include <QString>
#include <vector>

namespace ctl {
class ListView;
}

namespace articles {

// One reference price of the product at a commerce.
struct PrecioReferencia {
    QDate priceDate;
    QString commerce;
    vb::Currency currentPrice;
    bool isAvailable = false;
    qint32 availableQuantity = 0;
    QString url;
};

class ProductMasterClient {
public:
    // Built-in values used when the settings are empty.
    static const QString DefaultServiceUrl;
    static const QString DefaultApiKey;

    // Reads "WS_PRODUCTINFO_URL" and "WS_PRODUCTINFO_API_KEY" (group DATOS),
    // trimmed, each falling back to its built-in value when empty.
    void configureFromSettings();

    bool GetProductInfo(const QString& barcode);
    bool DownloadProductImage(const QString& barcode, const QString& fileName, QString& errMessage,
                              const QString& format = {});
    bool DownloadCommerceFavIcon(const QString& commerce, const QString& fileName, QString& errMessage,
                                 const QString& format = {});
    // Adds one row for a price to the window's reference-price list.
    static void AddGetPriceListItem(ctl::ListView& list, const PrecioReferencia& price);

    const std::vector<PrecioReferencia>& prices() const { return prices_; }

    // The addresses as sent (for tests and for the window's own checks).
    QString productInfoAddress(const QString& barcode) const;
    QString productImageAddress(const QString& barcode, bool withFormat) const;
    QString commerceIconAddress(const QString& commerce, bool withFormat) const;

    // Seconds a request may take before it is abandoned, and the largest
    // answer taken; neither may be left unbounded.
    int timeoutSeconds = 30;
    qint64 maxAnswerBytes = 32 * 1024 * 1024;

    // Service state, as the window sets and reads it.
    QString URL_SERVICE;
    QString API_KEY;
    QString Description;
    QString ImageLinkToDownload;
    QString ImageName;
    QString DescriptionBrand;
    QString DescriptionUnitOfMeasurement;
    QString ErrMessage;
    QString pDescription, pDescriptionBrand, pDescriptionUnitOfMeasurement, pImageLinkToDownload, pImageName;

private:
    bool download(const QString& address, const QString& fileName, QString& errMessage) const;
    QString masked(QString text) const;

    std::vector<PrecioReferencia> prices_;
};

// One synchronous GET of an http/https address (anything else is refused),
// bounded in time and size. `error` is set for a transport failure, with
// `secret` masked out of it; otherwise `status` and `body` hold the answer.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QString contentType;
    QString error;
};
HttpAnswer httpGet(const QString& address, int timeoutSeconds, qint64 maxAnswerBytes, const QString& secret = {});
// GET into a file: the file is deleted first (an earlier file never passes
// for this download), written whole and checked; false with the reason.
bool httpDownload(const QString& address, const QString& fileName, QString& errMessage, int timeoutSeconds,
                  qint64 maxAnswerBytes, const QString& secret = {});
QString maskSecret(QString text, const QString& secret);

// Percent-encoding of a text for an address, in the workstation's ANSI code
// page (Windows-1252): letters, digits and "-_.~" stay, a blank becomes "+"
// when spaceAsPlus (a "+" then becomes "%2B"), everything else is escaped, so
// the text can never change the address's path or parameters. Longer than
// 2048 characters raises 0x8004D700 "URL parameter too long".
QString URLEncode(const QString& text, bool spaceAsPlus);
// The reverse: "%XX" are bytes of Windows-1252; with plusAsSpace "+" is a blank.
QString URLDecode(const QString& text, bool plusAsSpace);

// A name that came from outside (the service's picture name, a commerce name)
// made into a plain file name: path separators, "..", control characters and
// characters Windows refuses become "_"; an empty result becomes "_".
QString safeFileName(const QString& name);
// folder + safeFileName(name): always a file directly inside folder.
QString fileInFolder(const QString& folder, const QString& name);

} // namespace articles
