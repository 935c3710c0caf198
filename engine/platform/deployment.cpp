/*
 * Builds the deployment settings from built-in defaults, then a YAML file, then environment
 * variables, each source overwriting the one before. load() drives the two sources from one table
 * that maps a key and a variable to a target string, and converts the numbers and the command only
 * once both have been read. Problems are collected as messages and never stop the load.
 * adSettingsErrors() is a separate check of the ad fields' form, using the origins load()
 * recorded. current() hands out an installed object if there is one, else a copy loaded at first
 * use.
 */
#include "engine/platform/deployment.h"

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <cctype>
#include <memory>
#include <type_traits>
#include <sstream>

#include "engine/core/log.h"
#include "engine/io/paths.h"

namespace rf {
namespace {

// Not owned: whoever installs settings keeps them alive until another pointer, or nullptr,
// replaces them.
const DeploymentSettings* g_installed = nullptr;

// Splits on runs of whitespace and knows no quoting, so one argument cannot contain a space: "open
// -a Settings" gives three words.
std::vector<std::string> splitArgs(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool isUnitId(const std::string& s) {
  if (s.size() != 16) return false;
  // The cast matters because isdigit is undefined for a negative char, which a non-ASCII byte can
  // be.
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'f')) return false;
  return true;
}

bool isSdkKey(const std::string& s) {
  if (s.size() != 86) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

}  // namespace

// An empty value fails the same tests as a malformed one, so settings that name no ads at all give
// four messages. Load never calls this, so a wrong unit id is still stored.
std::vector<std::string> DeploymentSettings::adSettingsErrors() const {
  std::vector<std::string> errors;
  if (!isSdkKey(mediationSdkKey))
    errors.push_back(fmt::format("{}: mediation_sdk_key: {} (it needs 86 letters, digits, '-' or '_')",
                                 keyOrigin.empty() ? "deployment settings" : keyOrigin,
                                 mediationSdkKey.empty() ? "missing" : fmt::format("{} characters of the wrong form", mediationSdkKey.size())));
  // Unlike the key, a unit id is quoted in its message.
  auto unit = [&](const std::string& v, const std::string& origin, const char* field) {
    if (!isUnitId(v))
      errors.push_back(fmt::format("{}: {}: '{}' is not 16 lowercase hexadecimal characters",
                                   origin.empty() ? "deployment settings" : origin, field, v));
  };
  unit(interstitialUnit, interstitialOrigin, "interstitial_unit");
  unit(bannerUnit, bannerOrigin, "banner_unit");
  unit(appOpenUnit, appOpenOrigin, "app_open_unit");
  return errors;
}

// Messages are appended to what `errors` already holds, and the result is usable whatever was
// reported.
DeploymentSettings DeploymentSettings::load(const std::filesystem::path& file, std::vector<std::string>& errors) {
  DeploymentSettings s;
  // The pointers lead into `s` and the local strings below, so the table is valid only inside this
  // call.
  struct Field {
    const char* key;
    const char* env;
    std::string* value;
    std::string* origin;
  };
  // These settings are not strings in the result, so their text waits here until file and
  // environment have both had their say. Of the spare origins, 4 to 6 are read again by the number
  // messages; the others only give the table somewhere to write.
  std::string commandText, fillText, latencyText, codeText, unusedOrigin[7];
  const Field fields[] = {
      {"collector_url", "RAGFLING_COLLECTOR_URL", &s.collectorUrl, &unusedOrigin[0]},
      {"config_url", "RAGFLING_CONFIG_URL", &s.configUrl, &unusedOrigin[1]},
      {"ping_address", "RAGFLING_PING_ADDRESS", &s.pingAddress, &unusedOrigin[2]},
      {"network_settings", "RAGFLING_NETWORK_SETTINGS_COMMAND", &commandText, &unusedOrigin[3]},
      {"mediation_sdk_key", "RAGFLING_MEDIATION_SDK_KEY", &s.mediationSdkKey, &s.keyOrigin},
      {"interstitial_unit", "RAGFLING_INTERSTITIAL_UNIT", &s.interstitialUnit, &s.interstitialOrigin},
      {"banner_unit", "RAGFLING_BANNER_UNIT", &s.bannerUnit, &s.bannerOrigin},
      {"app_open_unit", "RAGFLING_APP_OPEN_UNIT", &s.appOpenUnit, &s.appOpenOrigin},
      {"test_ads_fill_rate", "RAGFLING_TEST_ADS_FILL_RATE", &fillText, &unusedOrigin[4]},
      {"test_ads_latency", "RAGFLING_TEST_ADS_LATENCY", &latencyText, &unusedOrigin[5]},
      {"test_ads_error_code", "RAGFLING_TEST_ADS_ERROR_CODE", &codeText, &unusedOrigin[6]},
  };
  std::error_code ec;
  // With an error code, a path that cannot be examined counts as a missing file instead of
  // throwing.
  if (std::filesystem::exists(file, ec)) {
    try {
      YAML::Node root = YAML::LoadFile(file.string());
      if (root && !root.IsMap()) {
        errors.push_back(fmt::format("{}:{}: expected key: value lines", file.string(), root.Mark().line + 1));
      } else {
        for (const auto& kv : root) {
          // A key that is not a scalar becomes "" here and ends up reported as an unknown setting.
          // Marks count lines from zero, hence the + 1.
          const std::string key = kv.first.as<std::string>("");
          const int line = kv.first.Mark().line + 1;
          const Field* f = nullptr;
          for (const auto& c : fields)
            if (key == c.key) f = &c;
          if (!f) {
            errors.push_back(fmt::format("{}:{}: {}: unknown setting", file.string(), line, key));
          } else if (!kv.second.IsScalar()) {
            // This also catches a key with nothing after its colon, since YAML reads that as null
            // and not as an empty string.
            errors.push_back(fmt::format("{}:{}: {}: expected a single value", file.string(), line, key));
          } else {
            *f->value = kv.second.Scalar();
            *f->origin = fmt::format("{}:{}", file.string(), line);
          }
        }
      }
    } catch (const YAML::Exception& e) {
      // The whole file is parsed before the loop assigns anything, so a syntax error leaves every
      // field at its default for the environment to fill.
      errors.push_back(fmt::format("{}:{}: {}", file.string(), e.mark.line + 1, e.msg));
    }
  }
  // Runs after the file so that the environment wins. A variable that is set but empty counts too:
  // it clears a string setting, while for a number it brings back the default.
  for (const auto& f : fields)
    if (const char* v = std::getenv(f.env)) {
      *f.value = v;
      *f.origin = f.env;
    }
  s.networkSettingsCommand = splitArgs(commandText);
  // A number out of its range keeps the default, with a message naming where it came from.
  auto number = [&](const std::string& text, const std::string& origin, const char* key, double lo, double hi, auto& out) {
    if (text.empty()) return;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The parse must use up the whole text, so "0.5s" is refused. The range test is negated so
    // that NaN, which fails both comparisons, is refused as well.
    if (end != text.c_str() + text.size() || !(v >= lo && v <= hi))
      errors.push_back(fmt::format("{}: {}: '{}' is not a number from {} to {}", origin, key, text, lo, hi));
    else
      out = static_cast<std::remove_reference_t<decltype(out)>>(v);
  };
  number(fillText, unusedOrigin[4], "test_ads_fill_rate", 0, 1, s.testAdsFillRate);
  number(latencyText, unusedOrigin[5], "test_ads_latency", 0, 60, s.testAdsLatency);
  // The target is an int, so a fraction is cut off: "404.7" is stored as 404.
  number(codeText, unusedOrigin[6], "test_ads_error_code", -100000, 100000, s.testAdsErrorCode);
  return s;
}

// The loaded copy stays for the rest of the run, so later edits to the file or the variables are
// not seen. Installed settings bypass it without discarding it.
const DeploymentSettings& DeploymentSettings::current() {
  if (g_installed) return *g_installed;
  static std::unique_ptr<DeploymentSettings> loaded;
  if (!loaded) {
    const char* env = std::getenv("RAGFLING_DEPLOYMENT");
    std::vector<std::string> errors;
    loaded = std::make_unique<DeploymentSettings>(load(env ? std::filesystem::path(env) : dataDir() / "deployment.yaml", errors));
    for (const auto& e : errors) log::error("deployment settings: {}", e);
  }
  return *loaded;
}

void DeploymentSettings::setCurrent(const DeploymentSettings* s) { g_installed = s; }

}  // namespace rf
