// Where the progress store keeps its values between runs.
//
// The store itself serves every read from memory; a backend only makes writes
// durable. The SQLite file backend is the game's; a store opened with
// SettingsStore::OpenMemory() has no backend at all and forgets everything at
// exit. Backends are used from the game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

// One stored value: a 32-bit integer, a float or a string.
using StoreValue = std::variant<int32_t, float, std::string>;

class StoreBackend {
  public:
    virtual ~StoreBackend();

    // Makes one changed value durable before returning. False when it could not
    // be written (full disk, read-only folder), with the reason in `error`;
    // nothing written earlier is affected.
    virtual bool Write(const std::string& key, const StoreValue& value, std::string* error) = 0;

    // A hint that the game is at a quiet moment (a scene load): a good time for
    // housekeeping that would otherwise cost a frame.
    virtual void QuietMoment() {}

    // False when every write is known to fail (the store could only be read).
    virtual bool Writable() const { return true; }

    // Where the values live, for log lines ("memory", a file path).
    virtual std::string Describe() const = 0;
};
