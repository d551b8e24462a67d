// The schema file in docs/ and the parser agree on the node kinds and on
// every primitive's parameters.

#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model_document.h"

using nlohmann::json;

TEST(ModelSchema, NamesTheKindsAndParametersTheParserTakes)
{
    std::ifstream in(MESHCSG_MODEL_SCHEMA);
    ASSERT_TRUE(in) << MESHCSG_MODEL_SCHEMA;
    const json schema = json::parse(in);
    const json& defs = schema["$defs"];
    std::set<std::string> kinds;
    for (const json& k : defs["node"]["propertyNames"]["enum"])
        kinds.insert(k.get<std::string>());
    kinds.erase("transform");
    std::set<std::string> known;
    for (int k = int(ModelKind::Union); k <= int(ModelKind::Polyhedron); ++k)
        known.insert(ModelKindName(ModelKind(k)));
    EXPECT_EQ(kinds, known);

    for (const char* kind : {"box", "sphere", "icosphere", "cylinder", "cone", "torus", "extrude", "revolve"}) {
        SCOPED_TRACE(kind);
        const json& props = defs[kind]["properties"];
        ASSERT_FALSE(props.empty());
        for (const auto& [key, value] : props.items()) {
            // A parameter the schema names is never refused as unknown.
            json params = {{key, nullptr}};
            try {
                ParseLeaf(kind, params, "");
            } catch (const ModelError& e) {
                EXPECT_EQ(std::string(e.what()).find("unknown parameter"), std::string::npos) << e.what();
            }
        }
        EXPECT_THROW(ParseLeaf(kind, {{"colour", 1}}, ""), ModelError);
    }
}
