/*
 * Collects characters in a fixed buffer and writes them to a descriptor when the buffer fills, on
 * a flush and on destruction; the descriptor is not closed here.
 */
#include "app/FdOutputBuffer.h"

#include <unistd.h>
#include <cerrno>

FdOutputBuffer::FdOutputBuffer(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FdOutputBuffer::~FdOutputBuffer() {
    Drain();
}

bool FdOutputBuffer::Drain() {
    const char* p = pbase();
    while (p < pptr()) {
        // A write may take fewer bytes than offered, so the loop goes on from the first byte not
        // yet taken.
        const ssize_t n = ::write(fd_, p, static_cast<size_t>(pptr() - p));
        if (n < 0) {
            if (errno == EINTR) continue;
            setp(buffer_.data(), buffer_.data() + buffer_.size());
            return false;
        }
        p += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FdOutputBuffer::sync() {
    return Drain() ? 0 : -1;
}
