/*
 * Keeps settings in a map in memory and passes changed values on to an optional backend. Opening a
 * file fills the map once; from then on the getters read only the map. The setters all go through
 * Put(), which updates the map first and then writes to the backend, so a failed write still
 * leaves the new value readable. Keys whose last write failed stay in unsaved_ until a later write
 * of the same key succeeds.
 */
#include "engine/store/SettingsStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SqliteStoreBackend.h"

namespace {

// Failed writes logged one by one before the log only counts them.
constexpr uint64_t kFailuresLoggedInFull = 20;

// Equality that a write must change for anything to be committed. Floats
// compare by bits: writing NaN over NaN changes nothing, 0.0 over -0.0 does.
bool Same(int32_t a, int32_t b) {
    return a == b;
}
bool Same(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool Same(const std::string& a, const std::string& b) {
    return a == b;
}

// An empty HOME counts as unset, and the user database is asked instead. If that has no entry
// either, the current folder is used.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fallback size. The strings in pw
    // point into this buffer, so the folder has to be copied into the returned string before the
    // buffer goes.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd pw;
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir) {
        return result->pw_dir;
    }
    return ".";
}

}  // namespace

SettingsStore::SettingsStore(std::unique_ptr<StoreBackend> backend) : backend_(std::move(backend)) {}

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::OpenMemory() {
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<SettingsStore>(new SettingsStore(nullptr));
}

std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const std::string& path, std::string* error,
                                                       const StoreOptions& options) {
    std::map<std::string, Value> values;
    std::string why;
    // The backend loads into a local map, which becomes the store's own only after a successful
    // open. On success `error` is left as it was.
    std::unique_ptr<StoreBackend> backend = SqliteStoreBackend::Open(path, options, &values, &why);
    if (!backend) {
        if (error) *error = why;
        return nullptr;
    }
    std::unique_ptr<SettingsStore> store(new SettingsStore(std::move(backend)));
    store->values_ = std::move(values);
    return store;
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& storeOption, std::string* error) {
    return OpenFile(ResolvePath(storeOption), error);
}

std::string SettingsStore::DefaultPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        base = HomeFolder() + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // Trailing slashes are gone by now, so a base of "/data//" gives "/data/citybus/progress.db".
    return base + "/citybus/progress.db";
}

std::string SettingsStore::ResolvePath(const std::string& storeOption) {
    if (!storeOption.empty()) return storeOption;
    // A variable that is set but empty is passed over like an unset one.
    if (const char* env = std::getenv("CITYBUS_STORE"); env && *env) return env;
    return DefaultPath();
}

int32_t SettingsStore::GetInt(const std::string& key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // The types must match exactly and nothing is converted: a key holding the integer 3 gives
    // GetFloat its default, not 3.0.
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return def;
}

float SettingsStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

bool SettingsStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void SettingsStore::SetInt(const std::string& key, int32_t value) {
    // Put() deduces its type from the argument, which must be one of the variant's alternatives
    // and have a Same() overload.
    Put(key, value);
}
void SettingsStore::SetFloat(const std::string& key, float value) {
    Put(key, value);
}
void SettingsStore::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

template <class T>
void SettingsStore::Put(const std::string& key, const T& value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (T* current = std::get_if<T>(&it->second)) {
            // An equal value is skipped only if its last write succeeded. When saving 5 has
            // failed, setting 5 again goes on to the backend, which is how a caller retries.
            if (Same(*current, value) && (unsaved_.empty() || unsaved_.count(key) == 0)) return;
            *current = value;  // a string keeps its buffer
        } else {
            it->second.template emplace<T>(value);
        }
    } else {
        it = values_.emplace(key, Value(std::in_place_type<T>, value)).first;
    }
    // A memory store stops here, so its commit count stays 0 and unsaved_ stays empty.
    if (!backend_) return;
    // Counts attempts, so writes that go on to fail are included.
    ++commits_;
    std::string why;
    if (backend_->Write(key, it->second, &why)) {
        if (!unsaved_.empty()) {
            if (auto u = unsaved_.find(key); u != unsaved_.end()) unsaved_.erase(u);
        }
        return;
    }
    // A key that fails repeatedly is held once here, while failedWrites_ counts each failure.
    unsaved_.insert(key);
    ReportFailure(key, why);
}

// Failures 1 to 20 are logged in full, the 20th with a notice that the log goes quiet. 21 to 999
// are silent, then 1000, 2000 and so on get a line. lastFailure_ is updated even when nothing is
// logged, and a later success does not clear it.
void SettingsStore::ReportFailure(const std::string& key, const std::string& why) {
    ++failedWrites_;
    lastFailure_ = why;
    if (failedWrites_ <= kFailuresLoggedInFull) {
        Log::Errorf("Progress store: saving \"{}\" failed ({}); the value is kept for this run only", key,
                    why);
        if (failedWrites_ == kFailuresLoggedInFull) {
            Log::Error("Progress store: further failed saves are counted, one log line per 1000");
        }
    } else if (failedWrites_ % 1000 == 0) {
        Log::Errorf("Progress store: {} saves have failed so far (latest \"{}\": {})", failedWrites_, key,
                    why);
    }
}

std::string SettingsStore::Location() const {
    return backend_ ? backend_->Describe() : "memory";
}

void SettingsStore::QuietMoment() {
    // Without a backend there is no file to tidy, so callers need not check which kind of store
    // they hold.
    if (backend_) backend_->QuietMoment();
}
