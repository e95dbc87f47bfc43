#pragma once
// Splits the bytes of an archive file into lines without their line ends.
//
// A line ends at LF; a CR right before the LF belongs to the line end and is dropped. A CR as the
// very last byte of the file ends the last line as well (the file was cut between CR and LF). Any
// other byte, NUL included, is part of its line, and lines of any length pass through in pieces:
// the splitter keeps no more than the one CR it may have to hold back.
//
// Sink must offer: void Piece(std::string_view) for the next bytes of the current line (never
// empty) and void EndLine() at the end of every line, also at a final line without line end.

#include <cstring>
#include <string_view>

namespace trv {

class CArchiveLineSplitter {
public:
    template <class Sink>
    void Feed(std::string_view data, Sink& sink) {
        if (data.empty()) return;
        if (pendingCr_) {
            pendingCr_ = false;
            if (data.front() == '\n') {
                EndLine(sink);
                data.remove_prefix(1);
            } else {
                Piece(std::string_view("\r"), sink);
            }
        }
        while (!data.empty()) {
            const void* lf = std::memchr(data.data(), '\n', data.size());
            if (lf == nullptr) {
                if (data.back() == '\r') {
                    pendingCr_ = true;
                    data.remove_suffix(1);
                }
                Piece(data, sink);
                return;
            }
            const auto end = static_cast<std::size_t>(static_cast<const char*>(lf) - data.data());
            std::string_view line = data.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            Piece(line, sink);
            EndLine(sink);
            data.remove_prefix(end + 1);
        }
    }

    // The end of the file: ends a last line that has no line end.
    template <class Sink>
    void Finish(Sink& sink) {
        if (pendingCr_ || lineOpen_) EndLine(sink);
        pendingCr_ = false;
    }

private:
    template <class Sink>
    void Piece(std::string_view bytes, Sink& sink) {
        if (bytes.empty()) return;
        lineOpen_ = true;
        sink.Piece(bytes);
    }
    template <class Sink>
    void EndLine(Sink& sink) {
        lineOpen_ = false;
        sink.EndLine();
    }

    bool pendingCr_ = false;
    bool lineOpen_ = false;
};

}  // namespace trv
