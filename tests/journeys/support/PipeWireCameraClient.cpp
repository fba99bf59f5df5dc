/*
 * Finds a camera node in the graph's JSON dump and reads pictures from it by running a GStreamer
 * pipeline into a raw file. find() fills in the node id and the offers, and picture() uses that id
 * with one offer to build the pipeline, then cuts the last picture out of the file.
 */
#include "tests/journeys/support/PipeWireCameraClient.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

std::optional<PipeWireCameraClient> PipeWireCameraClient::find(
    const PrivatePipeWire& graph, const std::string& description)
{
    const std::string dump = graph.dump();
    // Skips whatever text precedes the JSON array.
    const auto start = dump.find('[');
    if (start == std::string::npos)
        return std::nullopt;
    const QJsonArray objects = QJsonDocument::fromJson(QByteArray::fromStdString(dump.substr(start))).array();
    for (const QJsonValue& value : objects) {
        const QJsonObject info = value.toObject()["info"].toObject();
        const QJsonObject props = info["props"].toObject();
        // Missing JSON keys read as empty strings, so objects without these properties drop out
        // here. The first node that matches both is taken.
        if (props["media.class"].toString() != "Video/Source"
            || props["node.description"].toString().toStdString() != description)
            continue;
        PipeWireCameraClient client;
        client.node_ = std::uint32_t(value.toObject()["id"].toInt());
        for (const QJsonValue& param : info["params"].toObject()["EnumFormat"].toArray()) {
            const QJsonObject format = param.toObject();
            const QJsonObject size = format["size"].toObject();
            client.offers_.push_back(
                {format["format"].toString().toStdString(), size["width"].toInt(), size["height"].toInt()});
        }
        return client;
    }
    return std::nullopt;
}

QImage PipeWireCameraClient::picture(const Offer& offer, const std::string& folder, int count, std::string* log) const
{
    // The name holds node, format and size, so different offers keep separate files in one folder.
    const std::string file = folder + "/pipewire-" + std::to_string(node_) + "-" + offer.format + "-"
        + std::to_string(offer.width) + "x" + std::to_string(offer.height) + ".rgbx";
    std::string output;
    const int status = ChildProcess::run("/usr/bin/gst-launch-1.0",
        {"-q", "pipewiresrc", "path=" + std::to_string(node_), "num-buffers=" + std::to_string(count),
            "always-copy=true", "!",
            "video/x-raw,format=" + offer.format + ",width=" + std::to_string(offer.width)
                + ",height=" + std::to_string(offer.height),
            "!", "videoconvert", "!", "video/x-raw,format=RGBx", "!", "filesink", "location=" + file},
        &output, std::chrono::seconds(30));
    // Filled before the checks below, so the caller has the output on failure too.
    if (log)
        *log = output;
    const std::string bytes = readWholeFile(file);
    // RGBx takes four bytes a pixel: 1280x720 gives 3686400 bytes, and five pictures must give
    // exactly 18432000. A short or longer file yields a null image.
    const std::size_t picture = std::size_t(offer.width) * offer.height * 4;
    if (status != 0 || bytes.size() != std::size_t(count) * picture)
        return {};
    // The last picture starts count - 1 pictures in, so count must be at least 1. QImage only
    // borrows the buffer here, and the copy keeps the pixels alive once `bytes` is gone.
    return QImage(reinterpret_cast<const uchar*>(bytes.data()) + (count - 1) * picture, offer.width, offer.height,
        QImage::Format_RGBX8888)
        .copy();
}
