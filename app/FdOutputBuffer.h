// FdOutputBuffer: a stream buffer that writes to a file descriptor. The
// automation mode keeps its answers on the original standard output this way
// after it has pointed file descriptor 1 at standard error, so that nothing
// but answers can reach standard output.
#pragma once

#include <array>
#include <streambuf>

class FdOutputBuffer final : public std::streambuf {
  public:
    explicit FdOutputBuffer(int fd);
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool Drain();
    int fd_;
    std::array<char, 8192> buffer_{};
};
