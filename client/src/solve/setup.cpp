/*
 * Parses the setup JSON with Poco into a Setup, checking each value's type and each object's keys
 * as it goes. A Reader carries the list of problems: each of its reading methods records a problem
 * with the path of the value and returns an empty or zero value, so reading goes on past bad
 * input. parse_setup throws ModelRefused with all problems at the end, or at once when the text is
 * not JSON or its top level is not an object.
 */
#include "setup.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "model_refused.h"

namespace feasolve {
namespace {

using Poco::Dynamic::Var;
using Poco::JSON::Array;
using Poco::JSON::Object;

// The index of a name here is the degree of freedom it stands for, 0..5, as stored in
// Setup::point_supports.
constexpr std::array<const char*, 6> direction_names = {"X", "Y", "Z", "RX", "RY", "RZ"};

// Walks the parsed file and collects problems instead of stopping at the
// first, so that one run of fea-solve names everything to fix.
class Reader {
 public:
  std::vector<std::string> problems;

  void problem(const std::string& where, const std::string& what) { problems.push_back("setup: " + where + ": " + what); }

  // Returns nullptr after recording the problem, so every caller tests the pointer and skips what
  // is missing.
  Object::Ptr object(const Var& value, const std::string& where) {
    if (value.type() == typeid(Object::Ptr)) return value.extract<Object::Ptr>();
    problem(where, "expected an object");
    return nullptr;
  }

  Array::Ptr array(const Var& value, const std::string& where) {
    if (value.type() == typeid(Array::Ptr)) return value.extract<Array::Ptr>();
    problem(where, "expected a list");
    return nullptr;
  }

  // Refuses keys that mean nothing here: a misspelt key would otherwise
  // drop a load without a word.
  void only_keys(const Object& object, std::set<std::string> known, const std::string& where) {
    for (const auto& [key, value] : object)
      if (!known.contains(key)) problem(where, "unknown key \"" + key + "\"");
  }

  std::optional<double> number(const Var& value, const std::string& where) {
    // true and false are refused as numbers, and so are NaN and infinities.
    if (value.isNumeric() && !value.isBoolean()) {
      const double number = value.convert<double>();
      if (std::isfinite(number)) return number;
    }
    problem(where, "expected a number");
    return std::nullopt;
  }

  std::int32_t whole_number(const Var& value, const std::string& where) {
    const auto n = number(value, where);
    if (!n) return 0;
    // Accepts only integral values with magnitude up to 2147483647; 2.5 or 3e9 record a problem
    // and give 0.
    if (*n != std::floor(*n) || std::abs(*n) > 2147483647.0) {
      problem(where, "expected a whole number");
      return 0;
    }
    return static_cast<std::int32_t>(*n);
  }

  std::int32_t key_number(const std::string& key, const std::string& where) {
    try {
      std::size_t used = 0;
      const long value = std::stol(key, &used);
      // Requiring the whole key to be used refuses keys such as "12a"; an empty or non-numeric key
      // throws inside stol and lands in the same problem.
      if (used == key.size() && value >= -2147483648L && value <= 2147483647L) return static_cast<std::int32_t>(value);
    } catch (const std::exception&) {
    }
    problem(where, "the key \"" + key + "\" is not a number");
    return 0;
  }

  Vec3 vector(const Object& parent, const std::string& key, const std::string& where) {
    // A missing key is no problem and gives the zero vector, so a load may give only a force or
    // only a moment; a bad entry gives 0 in its place after its problem.
    if (!parent.has(key)) return {};
    const auto list = array(parent.get(key), where + "." + key);
    if (!list) return {};
    if (list->size() != 3) {
      problem(where + "." + key, "expected 3 numbers");
      return {};
    }
    std::array<double, 3> xyz{};
    for (unsigned i = 0; i < 3; ++i) xyz[i] = number(list->get(i), where + "." + key).value_or(0.0);
    return {xyz[0], xyz[1], xyz[2]};
  }

  std::string text(const Var& value, const std::string& where) {
    if (value.isString()) return value.convert<std::string>();
    problem(where, "expected a text");
    return {};
  }

  void each(const Object& parent, const std::string& key, const std::string& where,
            const std::function<void(const Object&, const std::string&)>& read_one) {
    if (!parent.has(key)) return;
    // `where` is empty at the top level and ends with "." below it, so paths read "load_cases[1]"
    // or "load_cases[1].node_loads[0]".
    const auto list = array(parent.get(key), where + key);
    if (!list) return;
    for (unsigned i = 0; i < list->size(); ++i) {
      const std::string at = where + key + "[" + std::to_string(i) + "]";
      // An item that is not an object is recorded and skipped, so later items keep their own
      // indices.
      if (const auto item = object(list->get(i), at)) read_one(*item, at);
    }
  }

  std::map<std::int32_t, std::string> material_map(const Object& materials, const std::string& key) {
    std::map<std::int32_t, std::string> names;
    if (!materials.has(key)) return names;
    const auto map = object(materials.get(key), "materials." + key);
    if (!map) return names;
    for (const auto& [number, name] : *map) {
      const std::string where = "materials." + key + "." + number;
      // An unreadable key or name still writes an entry, under 0 or with an empty name, but its
      // recorded problem makes parse_setup throw, so such a map is never returned.
      names[key_number(number, where)] = text(name, where);
    }
    return names;
  }

  std::vector<int> directions(const Var& value, const std::string& where) {
    std::vector<int> held;
    const auto list = array(value, where);
    if (!list) return held;
    for (unsigned i = 0; i < list->size(); ++i) {
      // An item that is not a text gives an empty name and then a second problem, as the empty
      // name matches no direction.
      const std::string name = text(list->get(i), where);
      const auto found = std::find(direction_names.begin(), direction_names.end(), name);
      if (found == direction_names.end()) problem(where, "\"" + name + "\" is none of X, Y, Z, RX, RY, RZ");
      else held.push_back(static_cast<int>(found - direction_names.begin()));
    }
    return held;
  }

  LoadCaseSetup load_case(const Object& item, const std::string& at) {
    LoadCaseSetup lc;
    only_keys(item, {"number", "title", "self_weight", "node_loads", "line_loads", "area_loads"}, at);
    if (!item.has("number")) problem(at, "needs a \"number\"");
    else lc.number = whole_number(item.get("number"), at + ".number");
    if (item.has("title")) lc.title = text(item.get("title"), at + ".title");
    if (item.has("self_weight")) {
      const Var flag = item.get("self_weight");
      if (flag.isBoolean()) lc.self_weight = flag.convert<bool>();
      else problem(at + ".self_weight", "expected true or false");
    }
    each(item, "node_loads", at + ".", [&](const Object& load, const std::string& where) {
      only_keys(load, {"node", "force", "moment"}, where);
      lc.node_loads.push_back({whole_number(load.get("node"), where + ".node"), vector(load, "force", where),
                               vector(load, "moment", where)});
    });
    each(item, "line_loads", at + ".", [&](const Object& load, const std::string& where) {
      only_keys(load, {"line", "force"}, where);
      lc.line_loads.push_back({whole_number(load.get("line"), where + ".line"), vector(load, "force", where)});
    });
    each(item, "area_loads", at + ".", [&](const Object& load, const std::string& where) {
      only_keys(load, {"area", "pressure"}, where);
      // A pressure that is not a number records a problem and reads as 0.
      lc.area_loads.push_back({whole_number(load.get("area"), where + ".area"),
                               number(load.get("pressure"), where + ".pressure").value_or(0.0)});
    });
    return lc;
  }
};

}  // namespace

Setup parse_setup(const std::string& json_text) {
  Var parsed;
  try {
    parsed = Poco::JSON::Parser().parse(json_text);
  } catch (const Poco::Exception& e) {
    throw ModelRefused({"setup: not JSON: " + e.displayText()});
  }
  Reader reader;
  Setup setup;
  const auto root = reader.object(parsed, "the file");
  // A top level that is not an object leaves nothing to read, so this throws with that single
  // problem.
  if (!root) throw ModelRefused(reader.problems);
  reader.only_keys(*root, {"materials", "supports", "load_cases"}, "the file");

  if (root->has("materials")) {
    if (const auto materials = reader.object(root->get("materials"), "materials")) {
      reader.only_keys(*materials, {"sections", "areas"}, "materials");
      setup.section_materials = reader.material_map(*materials, "sections");
      setup.area_materials = reader.material_map(*materials, "areas");
    }
  }
  if (root->has("supports")) {
    if (const auto supports = reader.object(root->get("supports"), "supports"))
      for (const auto& [point, held] : *supports)
        setup.point_supports[reader.key_number(point, "supports." + point)] = reader.directions(held, "supports." + point);
  }
  std::set<std::int32_t> numbers;
  reader.each(*root, "load_cases", "", [&](const Object& item, const std::string& at) {
    setup.load_cases.push_back(reader.load_case(item, at));
    // Example: load cases numbered 1, 2, 1 record a problem at "load_cases[2].number"; the
    // duplicate is still kept in the list.
    if (!numbers.insert(setup.load_cases.back().number).second)
      reader.problem(at + ".number", "load case " + std::to_string(setup.load_cases.back().number) + " is given twice");
  });
  // An empty or absent list, or one whose items are all skipped, gives this problem.
  if (setup.load_cases.empty()) reader.problem("load_cases", "no load case to solve");
  if (!reader.problems.empty()) throw ModelRefused(reader.problems);
  return setup;
}

}  // namespace feasolve
