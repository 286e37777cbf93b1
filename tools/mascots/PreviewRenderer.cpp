/*
 * Draws PNG previews of a rig: the rest pose enlarged, or chosen moments of an animation side by
 * side. Both first measure the pose with bounds(), size the surface from that box, move character
 * space into it and call drawPose(). Measuring and drawing walk the shown parts through the same
 * helper, so hidden slots neither appear nor take up room. Marks and crosses go on after the parts
 * and stay visible on top.
 */
#include "PreviewRenderer.h"

#include "CairoHandles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace mascots {

namespace {

constexpr double PAD = 16;
constexpr double LABEL_H = 22;

// Calls fn(slot index, image, bone index) for every part the pose shows, in drawing order.
template <typename Fn>
void forEachShownPart(const Rig& rig, const std::map<std::string, PartImage>& parts, const Pose& pose,
                      Fn fn) {
    for (size_t i = 0; i < rig.slots.size(); ++i) {
        // Must come before the display lookup, because a slot showing nothing may hold index -1.
        // Later slots are drawn over earlier ones.
        if (!pose.slots[i].shown()) continue;
        const RigSlot& slot = rig.slots[i];
        fn(i, parts.at(slot.displays[pose.slots[i].display]), rig.boneIndex(slot.bone));
    }
}

// Copies the pixels into a surface of cairo's own, one row at a time since its stride may exceed
// the image width.
Surface surfaceOf(const PartImage& img) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height));
    cairo_surface_flush(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    for (int y = 0; y < img.height; ++y) {
        std::memcpy(data + y * stride, &img.pixels[static_cast<size_t>(y) * img.width],
                    img.width * sizeof(uint32_t));
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

cairo_matrix_t toCairo(const Affine& m) {
    // Works by position: cairo_matrix_t lists xx, yx, xy, yy, x0, y0, the same order as the Affine
    // fields.
    return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}

void writePng(cairo_surface_t* s, const std::string& path) {
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(path + ": cannot be written");
    }
}

void drawCross(cairo_t* cr, double x, double y, double r, double red, double green, double blue) {
    cairo_set_source_rgba(cr, red, green, blue, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, x - r, y);
    cairo_line_to(cr, x + r, y);
    cairo_move_to(cr, x, y - r);
    cairo_line_to(cr, x, y + r);
    cairo_stroke(cr);
}
}  // namespace

PreviewRenderer::PreviewRenderer(const Rig& rig, const std::map<std::string, PartImage>& parts)
    : _rig(rig), _parts(parts) {}

PreviewRenderer::Box PreviewRenderer::bounds(const Pose& pose) const {
    Box b;
    forEachShownPart(_rig, _parts, pose, [&](size_t, const PartImage& img, int bone) {
        // Pixel sizes are divided by the scale to get character units: 84 pixels at scale 2 span
        // 42. All four corners are needed, since a rotated bone can make a different one the
        // outermost.
        const double cx[4] = {img.left, img.left + img.width / img.scale, img.left,
                              img.left + img.width / img.scale};
        const double cy[4] = {img.top, img.top, img.top + img.height / img.scale,
                              img.top + img.height / img.scale};
        for (int k = 0; k < 4; ++k) {
            double x, y;
            pose.place(bone, _rig, cx[k], cy[k], x, y);
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    });
    b.y1 = std::max(b.y1, 0.0);  // keep the ground line in view
    return b;
}

// cairo must point to a cairo_t whose matrix already maps character space to the target.
void PreviewRenderer::drawPose(void* cairo, const Pose& pose) const {
    auto* cr = static_cast<cairo_t*>(cairo);
    cairo_matrix_t view;
    cairo_get_matrix(cr, &view);
    // cairo_set_matrix replaces the current matrix instead of adding to it, so the caller's view
    // is folded into each part's matrix to keep its shift and zoom.
    const Affine base{view.xx, view.yx, view.xy, view.yy, view.x0, view.y0};
    forEachShownPart(_rig, _parts, pose, [&](size_t i, const PartImage& img, int bone) {
        const RigBone& b = _rig.bones[bone];
        // Read from the right: shrink image pixels to character units, place the picture relative
        // to the bone's rest position, apply the posed bone, then the caller's view.
        const Affine m = base * pose.world[bone] *
                         Affine::translation(img.left - b.worldX, img.top - b.worldY) *
                         Affine::scaling(1 / img.scale, 1 / img.scale);
        const cairo_matrix_t cm = toCairo(m);
        cairo_save(cr);
        cairo_set_matrix(cr, &cm);
        Surface s = surfaceOf(img);
        cairo_set_source_surface(cr, s.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        // The slot's alpha fades the picture as a whole, on top of the alpha in its pixels.
        cairo_paint_with_alpha(cr, pose.slots[i].alpha);
        cairo_restore(cr);
    });
    cairo_set_matrix(cr, &view);
}

void PreviewRenderer::writeStrip(const RigAnimation& animation, int frames,
                                 const std::string& pngPath) const {
    // At least two frames, or the division by frames - 1 would be by zero. The first frame is the
    // start and the last the end: 5 frames of a 1 second animation fall at 0, 0.25, 0.5, 0.75 and
    // 1.
    frames = std::max(frames, 2);
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) times.push_back(animation.duration * i / (frames - 1));
    writeStrip(animation, times, pngPath);
}

void PreviewRenderer::writeStrip(const RigAnimation& animation, const std::vector<double>& times,
                                 const std::string& pngPath) const {
    const int frames = static_cast<int>(times.size());
    // Without times no file is written.
    if (frames == 0) return;
    // One box covers all the frames, so the cells are equally large and the figure's movement can
    // be compared from cell to cell.
    Box all;
    for (double t : times) {
        const Box b = bounds(Pose(_rig, animation, t));
        all.x0 = std::min(all.x0, b.x0);
        all.y0 = std::min(all.y0, b.y0);
        all.x1 = std::max(all.x1, b.x1);
        all.y1 = std::max(all.y1, b.y1);
    }
    // Rounded up to whole pixels so that cell borders fall on pixel edges: a box 100.4 wide
    // becomes 132.4 with padding, so 133.
    const double cellW = std::ceil(all.x1 - all.x0 + 2 * PAD);
    const double cellH = std::ceil(all.y1 - all.y0 + 2 * PAD + LABEL_H);
    Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(cellW * frames),
                                           static_cast<int>(cellH)));
    Context cr(cairo_create(out.get()));
    for (int i = 0; i < frames; ++i) {
        const double ox = i * cellW, oy = 0;
        cairo_set_source_rgb(cr.get(), i % 2 ? 0.93 : 0.97, i % 2 ? 0.95 : 0.98, 1.0);
        cairo_rectangle(cr.get(), ox, oy, cellW, cellH);
        cairo_fill(cr.get());
        // Character space -> cell.
        const double cx = ox + PAD - all.x0, cy = oy + LABEL_H + PAD - all.y0;
        // The ground line marks y = 0 of character space, which lands at cy in the cell.
        cairo_set_source_rgba(cr.get(), 0.4, 0.6, 0.3, 0.6);
        cairo_set_line_width(cr.get(), 1);
        cairo_move_to(cr.get(), ox, cy);
        cairo_line_to(cr.get(), ox + cellW, cy);
        cairo_stroke(cr.get());
        // Up to the matching restore, coordinates are in character space; the label after it is
        // again placed in strip pixels.
        cairo_save(cr.get());
        cairo_translate(cr.get(), cx, cy);
        drawPose(cr.get(), Pose(_rig, animation, times[i]));
        drawCross(cr.get(), _rig.originX, _rig.originY, 6, 0.9, 0.1, 0.1);
        // Marks are offsets from the rig's origin, not character-space positions.
        for (const auto& [mx, my] : _rig.marks) {
            cairo_set_source_rgba(cr.get(), 0.1, 0.4, 0.9, 0.8);
            cairo_set_line_width(cr.get(), 1.5);
            cairo_arc(cr.get(), _rig.originX + mx, _rig.originY + my, 5, 0, 2 * M_PI);
            cairo_stroke(cr.get());
        }
        cairo_restore(cr.get());
        char label[64];
        // A long animation name is cut to fit the buffer, which can also cut off the time.
        std::snprintf(label, sizeof label, "%s %.2fs", animation.name.c_str(), times[i]);
        cairo_set_source_rgb(cr.get(), 0.2, 0.2, 0.3);
        cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr.get(), 13);
        cairo_move_to(cr.get(), ox + 6, oy + 16);
        cairo_show_text(cr.get(), label);
    }
    // Releases the context, and with it its hold on the surface, before the surface is saved.
    cr.reset();
    writePng(out.get(), pngPath);
}

void PreviewRenderer::writeRest(const std::string& pngPath) const {
    const Pose pose(_rig);
    const Box b = bounds(pose);
    constexpr double ZOOM = 2;
    // The zoom applies to the padding too: a box 100 wide gives (100 + 32) * 2 = 264 pixels.
    const int w = static_cast<int>(std::ceil((b.x1 - b.x0 + 2 * PAD) * ZOOM));
    const int h = static_cast<int>(std::ceil((b.y1 - b.y0 + 2 * PAD) * ZOOM));
    Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    Context cr(cairo_create(out.get()));
    cairo_set_source_rgb(cr.get(), 0.97, 0.98, 1.0);
    cairo_paint(cr.get());
    // Scaling comes before the shift so that the shift is zoomed as well. In the other order the
    // figure would move by only half the distance needed.
    cairo_scale(cr.get(), ZOOM, ZOOM);
    cairo_translate(cr.get(), PAD - b.x0, PAD - b.y0);
    drawPose(cr.get(), pose);
    // The bones' rest positions can be used directly because this pose has no animation. The zoom
    // doubles the crosses too, so an arm of 3 covers 6 pixels.
    for (const RigBone& bone : _rig.bones) drawCross(cr.get(), bone.worldX, bone.worldY, 3, 0.1, 0.6, 0.2);
    drawCross(cr.get(), _rig.originX, _rig.originY, 6, 0.9, 0.1, 0.1);
    cr.reset();
    writePng(out.get(), pngPath);
}

}  // namespace mascots
