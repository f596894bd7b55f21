// Compressed HTTP replies: one inflate stream that recognises a zlib or a gzip header on its
// own (window bits 15 + 32).
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "HttpClient.h"

Inflated InflateWithin(const std::string& data, size_t maxBytes) {
    Inflated result;
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return result;
    if (!data.empty()) {
        // Ten times the input suits ordinary text; the cap keeps a large reply from asking for
        // a huge buffer up front. Any ratio inflates whole, one buffer at a time, up to the limit.
        std::vector<unsigned char> buffer(std::min<size_t>(data.size() * 10, 16u << 20));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        for (;;) {
            // One byte past the limit is room enough to tell that the stream holds more.
            size_t room = std::min<size_t>(buffer.size(), maxBytes + 1 - result.bytes.size());
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(room);
            int status = inflate(&stream, Z_NO_FLUSH);
            result.bytes.append(reinterpret_cast<char*>(buffer.data()), room - stream.avail_out);
            if (result.bytes.size() > maxBytes) {
                result.bytes = std::string();
                result.tooLong = true;
                break;
            }
            if (status != Z_OK) break;  // the end of the stream, or damage: keep what came
            // All input consumed and the room not filled: nothing is pending any more. Filled
            // room may leave output inside the stream even when the input is used up.
            if (stream.avail_in == 0 && stream.avail_out != 0) break;
        }
    }
    inflateEnd(&stream);
    return result;
}

std::string InflateText(const std::string& data) { return InflateWithin(data, kScriptReplyLimit).bytes; }
