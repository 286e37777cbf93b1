/*
 * Builds one border graph from the shipped map data and holds it against known geography and
 * against the rules for colouring it. The topology, the catalogue and the graph are loaded once
 * for the whole suite, and the tests share them without changing them. Region names are turned
 * into indices first, because neighbour lists and colour vectors are both addressed by region
 * index.
 */
#include "geo/BorderGraph.h"
#include "geo/ShapeCatalog.h"
#include "geo/TopoJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const std::string SOURCE = MUNDORA_SOURCE_DIR "/assets/geography/source/";

class ShippedBorders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        topo = new geo::TopoJson(geo::TopoJson::load(SOURCE + "countries-50m.json"));
        catalog = new geo::ShapeCatalog(geo::ShapeCatalog::load(SOURCE + "shapes.tsv"));
        // Built last, because it is made from the two objects above.
        graph = new geo::BorderGraph(*topo, *catalog);
    }
    static void TearDownTestSuite() {
        // Deleted in the reverse order of creation, so the graph goes before the data it was built
        // from.
        delete graph;
        delete catalog;
        delete topo;
    }
    static int region(const std::string& name) {
        const auto& r = graph->regions();
        const auto it = std::find_if(r.begin(), r.end(), [&](const auto& x) { return x.name == name; });
        return it == r.end() ? -1 : static_cast<int>(it - r.begin());
    }
    static bool borders(const std::string& a, const std::string& b) {
        // The name a must belong to a region, since its index goes straight into the vector. An
        // unknown b is looked for as -1.
        const auto& n = graph->regions()[region(a)].neighbours;
        return std::find(n.begin(), n.end(), region(b)) != n.end();
    }

    static inline geo::TopoJson* topo = nullptr;
    static inline geo::ShapeCatalog* catalog = nullptr;
    static inline geo::BorderGraph* graph = nullptr;
};

TEST_F(ShippedBorders, MergedOutlinesFormOneRegionWithoutInnerBorders) {
    ASSERT_GE(region("somalia"), 0);
    // Subtracting the start of the geometry array turns the found pointer into the index that
    // regionOfGeometry takes.
    EXPECT_EQ(graph->regionOfGeometry(static_cast<int>(topo->find("Somaliland") - topo->geometries().data())),
              region("somalia"));
    EXPECT_FALSE(borders("somalia", "somalia"));
    EXPECT_TRUE(borders("somalia", "ethiopia"));
    EXPECT_TRUE(borders("france", "spain"));
    EXPECT_TRUE(borders("south_africa", "lesotho"));
    EXPECT_FALSE(borders("france", "japan"));
    EXPECT_GE(region("Antarctica"), 0) << "outlines without a shape are still painted";
}

TEST_F(ShippedBorders, SixColoursKeepEveryPairOfNeighboursApart) {
    std::vector<bool> skip(graph->regions().size(), false);
    const std::vector<int> colours = graph->colour(6, skip);
    for (std::size_t r = 0; r < colours.size(); ++r) {
        ASSERT_GE(colours[r], 0);
        ASSERT_LT(colours[r], 6);
        for (int n : graph->regions()[r].neighbours) {
            EXPECT_NE(colours[r], colours[n])
                << graph->regions()[r].name << " / " << graph->regions()[n].name;
        }
    }
    // A skipped region takes no colour and reads -1, while the first call skipped nothing and had
    // to give 0 to 5 everywhere.
    skip[region("france")] = true;
    EXPECT_EQ(graph->colour(6, skip)[region("france")], -1);
}

TEST_F(ShippedBorders, RegionsMeetingAtAPointAreNeighbours) {
    EXPECT_TRUE(borders("namibia", "zimbabwe")) << "the Kazungula quadripoint";
    EXPECT_TRUE(borders("botswana", "zambia"));
    EXPECT_TRUE(borders("ukraine", "russia"));
    EXPECT_TRUE(borders("morocco", "western_sahara"));
    EXPECT_TRUE(borders("western_sahara", "mauritania"));
    EXPECT_FALSE(borders("morocco", "mauritania")) << "Western Sahara lies between them";
}

TEST_F(ShippedBorders, LandColoursLeaveAntarcticaIce) {
    const std::vector<int> colours = graph->landColours();
    ASSERT_EQ(colours.size(), graph->regions().size());
    for (std::size_t r = 0; r < colours.size(); ++r) {
        // The one region left unpainted; the range checks below would reject its -1.
        if (graph->regions()[r].name == "Antarctica") {
            EXPECT_EQ(colours[r], -1);
            continue;
        }
        EXPECT_GE(colours[r], 0) << graph->regions()[r].name;
        EXPECT_LT(colours[r], geo::BorderGraph::LAND_COLOURS) << graph->regions()[r].name;
    }
}

}  // namespace
