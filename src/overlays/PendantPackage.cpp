/*
 * Builds an animation element from a zip package in a fixed order: config.xml is unpacked and
 * parsed, the item name it gives is checked, then that picture is unpacked, decoded and handed to
 * the element with the delays. A step runs only if the one before it succeeded. A failure returns
 * null with a reason for the caller, and the unique_ptr's deleter closes the archive on each way
 * out.
 */
#include "src/overlays/PendantPackage.h"

#include "src/overlays/PendantConfig.h"
#include "app/zip/ZipReader.h"

#include <QByteArray>

namespace {

struct ZipCloser {
    void operator()(ZipHandle* h) const { closeZip(h); }
};

// Finds the item, tests the sizes its entry states before allocating, then unpacks it in one call.
// On false, error holds the reason and out may already have been resized.
bool readItem(ZipHandle* zip, const QString& name, QByteArray& out, QString& error)
{
    std::int32_t index = -1;
    ZipEntry entry;
    if (findZipItem(zip, name.toStdString(), true, &index, &entry) != kZipOk || index < 0) {
        error = QStringLiteral("no item %1").arg(name);
        return false;
    }
    // The sign tests come first because the unsigned casts would turn a negative size into a huge
    // one. An item of exactly kMaxItemBytes passes this first limit.
    if (entry.uncompressedSize < 0 || entry.compressedSize < 0 || entry.uncompressedSize > PendantPackage::kMaxItemBytes
        || !zipItemWithinLimits(std::uint64_t(entry.compressedSize), std::uint64_t(entry.uncompressedSize),
            kZipPackageLimits)) {
        error = QStringLiteral("item %1 is too large").arg(name);
        return false;
    }
    out.resize(qsizetype(entry.uncompressedSize));
    // An empty item counts as read, without calling the unpacker on an empty buffer.
    if (out.isEmpty())
        return true;
    if (unzipItemToMemory(zip, index, out.data(), std::size_t(out.size())) != kZipOk) {
        error = QStringLiteral("item %1 cannot be unpacked").arg(name);
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<MyAnimationImage> PendantPackage::load(const QString& path, MyImageElement::Ticks ticks, QString* error)
{
    QString why;
    // The lambda yields a nullptr, which converts to the unique_ptr that load returns, so a
    // failure can be reported and returned in one statement.
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    std::unique_ptr<ZipHandle, ZipCloser> zip(openZipFile(path.toStdString(), nullptr));
    if (!zip)
        return fail(QStringLiteral("not a readable archive"));
    QByteArray xml;
    if (!readItem(zip.get(), QStringLiteral("config.xml"), xml, why))
        return fail(why);
    const PendantConfig config = PendantConfig::parse(xml);
    if (!config.error.isEmpty())
        return fail(config.error);
    // The name comes from the XML, so it is checked before the archive is searched for it. An
    // empty name, as left by a document without an "image" element, fails here too.
    if (!PendantConfig::safeItemName(config.imageItem))
        return fail(QStringLiteral("the picture's name leaves the package: %1").arg(config.imageItem));
    QByteArray stripBytes;
    if (!readItem(zip.get(), config.imageItem, stripBytes, why))
        return fail(why);
    const QImage strip = QImage::fromData(stripBytes);
    if (strip.isNull())
        return fail(QStringLiteral("the picture cannot be decoded"));
    auto element = std::make_unique<MyAnimationImage>(std::move(ticks));
    const std::vector<std::int32_t> delays(config.delays.begin(), config.delays.end());
    if (!element->loadStrip(strip, delays))
        return fail(QStringLiteral("no frames"));
    return element;
}
