#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>

// An encoded frame on its way to the live push. Always held through the
// boost::shared_ptr that made it.
class av_frame {
public:
    av_frame();
    virtual bool hasAudio() const { return false; }
    virtual bool hasVideo() const { return false; }
    virtual std::int64_t timestamp() const = 0;

protected:
    ~av_frame() = default;

private:
    struct impl { };
    boost::shared_ptr<impl> base_;
};
