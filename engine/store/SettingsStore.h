// The persistent key-value store of the player's progress.
//
// Values are 32-bit integers, floats or strings under exact, case-sensitive
// keys. A missing key reads as 0, 0.0 or the empty string unless the caller
// gives a default. A read with another type than the stored one reads as
// missing: GetInt of a key that holds a string returns the caller's default
// (HasKey is still true). Writing a key with another type replaces the value
// and its type.
//
// Reads are served from memory. Every write takes effect at once and, for a
// file store, is committed before the setter returns (one small SQLite
// transaction), so it survives a crash of the game. Writing the value a key
// already holds commits nothing. A write that cannot be saved (full disk,
// read-only folder) is logged; the value stays in memory for this run and
// nothing saved earlier is lost.
//
// The store belongs to the game thread; it is not safe to use from others.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "engine/store/StoreBackend.h"
#include "engine/store/StoreOptions.h"

class SettingsStore {
  public:
    using Value = StoreValue;

    // A store that lives in memory only (tests, --memory-store).
    static std::unique_ptr<SettingsStore> OpenMemory();

    // The store kept in the file `path` (its folder is created when missing).
    // Null, with the reason in `error`, when the file was written by a newer
    // version of the game, is in use by another running game, or is not a
    // regular file at all (a folder, a FIFO, a device); all leave the path
    // untouched. A broken file is moved aside and a fresh store
    // started; an unwritable one is read and keeps changes in memory only.
    static std::unique_ptr<SettingsStore> OpenFile(const std::string& path, std::string* error,
                                                   const StoreOptions& options = StoreOptions());

    // The store at ResolvePath(storeOption).
    static std::unique_ptr<SettingsStore> Open(const std::string& storeOption, std::string* error);

    // The player's store file: "$XDG_DATA_HOME/citybus/progress.db", with
    // "~/.local/share" when XDG_DATA_HOME is unset, empty or not absolute.
    static std::string DefaultPath();
    // The file to use: `storeOption` (the --store option) when given, else the
    // CITYBUS_STORE environment variable when set, else DefaultPath().
    static std::string ResolvePath(const std::string& storeOption);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;

    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Every stored key with its value, in key order.
    const std::map<std::string, Value>& All() const { return values_; }

    // True when writes reach a file (false for memory and read-only stores).
    bool Persistent() const { return backend_ && backend_->Writable(); }
    // Where the values are kept, for log lines and diagnostics.
    std::string Location() const;
    // Call at quiet moments (scene loads): lets the file do its housekeeping.
    void QuietMoment();

    // False while the value in memory under `key` is not the one in the file:
    // its latest write could not be saved (the value is kept for this run).
    // Always true for a memory store, which has no file.
    bool Saved(const std::string& key) const { return unsaved_.empty() || unsaved_.count(key) == 0; }
    // Why the latest failed write failed; empty when none has.
    const std::string& LastFailure() const { return lastFailure_; }

    // Writes handed to the file since opening, and how many of them failed.
    uint64_t CommitCount() const { return commits_; }
    uint64_t FailedWriteCount() const { return failedWrites_; }

  private:
    explicit SettingsStore(std::unique_ptr<StoreBackend> backend);

    template <class T>
    void Put(const std::string& key, const T& value);
    void ReportFailure(const std::string& key, const std::string& why);

    std::unique_ptr<StoreBackend> backend_;  // null: memory only
    std::map<std::string, Value> values_;
    // Keys whose value in memory could not be saved; writing them again retries.
    std::set<std::string, std::less<>> unsaved_;
    uint64_t commits_ = 0;
    uint64_t failedWrites_ = 0;
    std::string lastFailure_;
};
