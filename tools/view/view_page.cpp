/*
 * Builds one HTML page that shows a mesh in the browser, with the three.js library, the mesh data
 * and the viewer script all written into it. FindSurfaceEdges first decides which triangles can be
 * drawn and which edges are open or non-manifold; ViewPage then writes these as a JavaScript
 * object named MESH. The viewer reads that object by its property names, so the C++ and the script
 * must change together. The order of the scripts also counts: library, then data, then viewer.
 * Text from outside goes through a different escape for HTML than for JavaScript.
 */
#include "view_page.h"

#include <cmath>
#include <cstdio>

#include "render/surface_edges.h"
#include "three_js.h"

namespace {

// Corners that are not finite belong to no drawn triangle; JavaScript has
// no literal for them, so they are written as 0.
void appendNumber(std::string& out, double v)
{
    if (!std::isfinite(v))
        v = 0.0;
    char text[32];
    // Nine significant digits are enough for a float to read back exactly.
    std::snprintf(text, sizeof text, "%.9g", v);
    out += text;
}

// The text as a JavaScript string literal, safe inside a script element.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    // The unsigned type matters: as signed chars, the bytes of a UTF-8 letter would be negative,
    // pass the test for control characters and be escaped wrongly.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Quotes are left as they are, so the result is for text between tags and not for attribute
// values.
std::string escapedHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// A script element may not hold "</script": the JavaScript "<\/" means the same.
std::string scriptSafe(std::string js)
{
    // The search goes on behind the three characters just put in. This fits code where "</" stands
    // inside string or regex literals, in which the added backslash changes nothing.
    for (size_t at = js.find("</"); at != std::string::npos; at = js.find("</", at + 3))
        js.replace(at, 2, "<\\/");
    return js;
}

// Needs the globals THREE and MESH. It is added to the page without scriptSafe, so it must not
// contain a closing script tag. Corners are not shared between triangles, which gives each its own
// tint and a flat normal. The geometry is drawn twice, so faces seen from behind show in
// red-brown, and edges ignore depth to stay visible through the surface. The camera starts where
// the bounding sphere fits a 35 degree view: radius / sin(17.5 degrees) * 1.1, about 3.66 radii.
// Elevation stops at 1.55, just short of a right angle, where the up direction would be lost.
const char* kViewer = R"js(
(function () {
  const d = MESH;
  const tints = [[70, 130, 200], [235, 150, 50], [165, 172, 186]];
  const pos = [], col = [];
  for (let t = 0; t < d.triangles.length / 3; ++t) {
    const tint = tints[d.tags.length ? d.tags[t] : 2];
    for (let k = 0; k < 3; ++k) {
      const v = d.triangles[3 * t + k];
      pos.push(d.positions[3 * v], d.positions[3 * v + 1], d.positions[3 * v + 2]);
      col.push(tint[0] / 255, tint[1] / 255, tint[2] / 255);
    }
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(pos, 3));
  geometry.setAttribute('color', new THREE.Float32BufferAttribute(col, 3));
  geometry.computeVertexNormals();
  geometry.computeBoundingSphere();
  const scene = new THREE.Scene();
  scene.background = new THREE.Color(0xf6f6f3);
  scene.add(new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({vertexColors: true, side: THREE.FrontSide})));
  scene.add(new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({color: 0x963e32, side: THREE.BackSide})));
  function edges(list, colour) {
    if (!list.length) return;
    const p = [];
    for (const v of list) p.push(d.positions[3 * v], d.positions[3 * v + 1], d.positions[3 * v + 2]);
    const g = new THREE.BufferGeometry();
    g.setAttribute('position', new THREE.Float32BufferAttribute(p, 3));
    const lines = new THREE.LineSegments(g, new THREE.LineBasicMaterial({color: colour, depthTest: false}));
    lines.renderOrder = 1;
    scene.add(lines);
  }
  edges(d.open, 0xff00ff);
  edges(d.nonManifold, 0xff0000);
  scene.add(new THREE.AmbientLight(0xffffff, 0.45));
  const light = new THREE.DirectionalLight(0xffffff, 0.65);
  scene.add(light);

  const renderer = new THREE.WebGLRenderer({antialias: true});
  renderer.setPixelRatio(window.devicePixelRatio);
  document.body.appendChild(renderer.domElement);
  const sphere = geometry.boundingSphere || new THREE.Sphere(new THREE.Vector3(), 1);
  const radius = sphere.radius > 0 ? sphere.radius : 1;
  const camera = new THREE.PerspectiveCamera(35, 1, radius / 100, radius * 100);
  camera.up.set(0, 0, 1);
  const target = sphere.center.clone();
  let azimuth = -Math.PI / 4, elevation = Math.atan(1 / Math.SQRT2), distance = radius / Math.sin(35 * Math.PI / 360) * 1.1;
  function place() {
    const c = Math.cos(elevation);
    camera.position.set(target.x + distance * c * Math.cos(azimuth), target.y + distance * c * Math.sin(azimuth),
                        target.z + distance * Math.sin(elevation));
    camera.lookAt(target);
    const right = new THREE.Vector3().crossVectors(camera.up, camera.position.clone().sub(target)).normalize();
    light.position.copy(camera.position).addScaledVector(camera.up, distance * 0.5).addScaledVector(right, -distance * 0.15);
    light.target.position.copy(target);
    light.target.updateMatrixWorld();
    renderer.render(scene, camera);
  }
  function resize() {
    renderer.setSize(window.innerWidth, window.innerHeight);
    camera.aspect = window.innerWidth / Math.max(window.innerHeight, 1);
    camera.updateProjectionMatrix();
    place();
  }
  let drag = null;
  renderer.domElement.addEventListener('contextmenu', e => e.preventDefault());
  renderer.domElement.addEventListener('pointerdown', e => { drag = {x: e.clientX, y: e.clientY, pan: e.button !== 0}; });
  window.addEventListener('pointerup', () => { drag = null; });
  window.addEventListener('pointermove', e => {
    if (!drag) return;
    const dx = e.clientX - drag.x, dy = e.clientY - drag.y;
    drag.x = e.clientX; drag.y = e.clientY;
    if (drag.pan) {
      const scale = distance / window.innerHeight;
      const right = new THREE.Vector3().setFromMatrixColumn(camera.matrixWorld, 0);
      const up = new THREE.Vector3().setFromMatrixColumn(camera.matrixWorld, 1);
      target.addScaledVector(right, -dx * scale).addScaledVector(up, dy * scale);
    } else {
      azimuth -= dx * 0.01;
      elevation = Math.max(-1.55, Math.min(1.55, elevation + dy * 0.01));
    }
    place();
  });
  renderer.domElement.addEventListener('wheel', e => {
    e.preventDefault();
    distance *= Math.exp(e.deltaY * 0.001);
    place();
  }, {passive: false});
  window.addEventListener('resize', resize);
  resize();
})();
)js";

// Writes one property of the MESH object, such as "open: [4,7],". An empty list gives "open: [],",
// so the viewer can ask for its length without checking that it exists. The trailing comma means
// that another property must follow.
void appendList(std::string& out, const char* name, const std::vector<int32_t>& values)
{
    out += name;
    out += ": [";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(values[i]);
    }
    out += "],\n";
}

}  // namespace

std::string ViewPage(const PictureMesh& mesh, const std::string& title)
{
    const SurfaceEdges edges = FindSurfaceEdges(mesh);
    const PictureFacts& f = edges.facts;
    std::vector<int32_t> triangles, tags, open, nonManifold;
    // Tags count only when there is one per triangle: 12 triangles have 36 indices and need 12
    // tags. Otherwise the tag list stays empty and the viewer uses its third, grey tint
    // throughout.
    const bool tagged = mesh.operandTags.size() * 3 == mesh.triangles.size() && !mesh.triangles.empty();
    for (size_t t = 0; t < edges.drawable.size(); ++t) {
        if (!edges.drawable[t])
            continue;
        // Triangle t takes the indices from 3t up to 3t + 2, so t = 2 copies entries 6, 7 and 8.
        triangles.insert(triangles.end(), mesh.triangles.begin() + long(t * 3), mesh.triangles.begin() + long(t * 3 + 3));
        // Pushed only for triangles that are kept, so that entry n of the tags still belongs to
        // triangle n of the shortened list. Tag 0 stays 0 and any other becomes 1, as the viewer
        // has just two operand tints.
        if (tagged)
            tags.push_back(mesh.operandTags[t] == 0 ? 0 : 1);
    }
    // Each edge becomes two consecutive vertex numbers, the layout the viewer's line segments
    // take: edges (4,7) and (7,9) give 4, 7, 7, 9.
    for (const auto& e : edges.open)
        open.insert(open.end(), {e.first, e.second});
    for (const auto& e : edges.nonManifold)
        nonManifold.insert(nonManifold.end(), {e.first, e.second});

    // All positions are written, even those that only a skipped triangle uses; leaving some out
    // would shift the numbers that the triangles and edges refer to.
    std::string data = "const MESH = {\npositions: [";
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        if (i)
            data += ',';
        appendNumber(data, double(mesh.positions[i]));
    }
    data += "],\n";
    appendList(data, "triangles", triangles);
    appendList(data, "tags", tags);
    appendList(data, "open", open);
    appendList(data, "nonManifold", nonManifold);
    data += "title: " + quoted(title) + "\n};\n";

    std::string legend = std::to_string(f.triangles) + " triangles, ";
    // A volume is given only for a closed surface. The colours named in the other case are those
    // the viewer passes to its edges() calls, so change them together.
    if (f.closed()) {
        char volume[48];
        std::snprintf(volume, sizeof volume, "volume %.6g, closed", f.volume);
        legend += volume;
    } else {
        legend += "not closed: " + std::to_string(f.openEdges) + " open edges (magenta), " +
                  std::to_string(f.nonManifoldEdges) + " non-manifold edges (red)";
    }

    // The page loads nothing from elsewhere. The title appears here twice as HTML text, escaped
    // for that, apart from its quoted copy in the data.
    std::string page =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + escapedHtml(title) +
        "</title>\n<style>\nbody { margin: 0; overflow: hidden; font: 14px sans-serif; }\n"
        "#legend { position: absolute; left: 8px; bottom: 8px; background: rgba(255, 255, 255, 0.85); padding: 4px "
        "8px; }\n</style>\n</head>\n<body>\n<div id=\"legend\">" +
        escapedHtml(title) + ": " + escapedHtml(legend) +
        ". Drag to turn, wheel to zoom, right drag to move.</div>\n<script>\n" + scriptSafe(ThreeJs()) +
        "\n</script>\n<script>\n" + scriptSafe(data) + kViewer + "</script>\n</body>\n</html>\n";
    return page;
}
