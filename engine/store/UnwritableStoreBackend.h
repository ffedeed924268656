// The backend of a store that can be read but not written: the folder is
// read-only, the disk is full at start, or a broken file could not be moved
// out of the way. Values read at start are served as usual; every write fails
// with the reason, so the store keeps changes in memory for this run only and
// the file on disk stays exactly as it was.
#pragma once

#include <memory>
#include <string>

#include "engine/store/StoreBackend.h"

class StoreFileLock;

class UnwritableStoreBackend final : public StoreBackend {
  public:
    UnwritableStoreBackend(std::string path, std::string reason, std::unique_ptr<StoreFileLock> lock);
    ~UnwritableStoreBackend() override;

    bool Write(const std::string& key, const StoreValue& value, std::string* error) override;
    bool Writable() const override { return false; }
    std::string Describe() const override;

  private:
    std::string path_;
    std::string reason_;
    std::unique_ptr<StoreFileLock> lock_;
};
