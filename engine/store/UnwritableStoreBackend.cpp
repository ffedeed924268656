/*
 * Refuses each write with the reason given at construction, and holds the store's lock for as long
 * as it lives.
 */
#include "engine/store/UnwritableStoreBackend.h"

#include "engine/store/StoreFileLock.h"

UnwritableStoreBackend::UnwritableStoreBackend(std::string path, std::string reason,
                                               std::unique_ptr<StoreFileLock> lock)
    : path_(std::move(path)), reason_(std::move(reason)), lock_(std::move(lock)) {}

// Defined here because destroying lock_ needs the complete StoreFileLock type.
UnwritableStoreBackend::~UnwritableStoreBackend() = default;

bool UnwritableStoreBackend::Write(const std::string&, const StoreValue&, std::string* error) {
    if (error) *error = reason_;
    return false;
}

std::string UnwritableStoreBackend::Describe() const {
    return path_ + " (read-only: " + reason_ + ")";
}
