#ifndef GEOMETRY_STREAMMASK_H
#define GEOMETRY_STREAMMASK_H

#include <exception>
#include <ios>

// Sets a stream's exception mask for the lifetime of the object and gives the
// stream its own mask back however the scope is left. Putting back a mask that
// matches a failed state would raise once more; that second report is dropped,
// the failure has already been raised.
class StreamMask
{
public:
    StreamMask(std::ios& stream, std::ios_base::iostate mask) : stream_(stream), saved_(stream.exceptions())
    {
        stream_.exceptions(mask);
    }
    ~StreamMask()
    {
        try {
            stream_.exceptions(saved_);
        } catch (const std::exception&) {
        }
    }
    StreamMask(const StreamMask&) = delete;
    StreamMask& operator=(const StreamMask&) = delete;

private:
    std::ios& stream_;
    std::ios_base::iostate saved_;
};

#endif
