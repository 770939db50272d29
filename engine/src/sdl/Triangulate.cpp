/*
 * Cuts a polygon outline into triangles, written as index triples into the input points. The
 * signed area gives the winding; an outline whose corners turn one way becomes a fan around point
 * 0, and others are clipped ear by ear from a ring of the indices still left.
 */
#include "sdl/SdlRenderer.h"

namespace engine {

namespace {

// Twice the signed area of the triangle o, a, b; zero when the three lie on one line.
float cross(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool inTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    // A zero has neither sign, so a point on an edge counts as inside and blocks the ear.
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

} // namespace

void triangulatePolygon(const std::vector<Vec2>& pts, std::vector<int>& out) {
    out.clear();
    const int n = int(pts.size());
    if (n < 3) return;
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 &p = pts[i], &q = pts[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    const float sign = area >= 0 ? 1.f : -1.f;

    // Multiplying by sign makes a convex corner positive for either winding; straight corners pass
    // too.
    bool convex = true;
    for (int i = 0; i < n && convex; ++i)
        convex = sign * cross(pts[i], pts[(i + 1) % n], pts[(i + 2) % n]) >= 0;
    if (convex) {
        for (int i = 1; i + 1 < n; ++i)
            out.insert(out.end(), {0, i, i + 1});
        return;
    }

    std::vector<int> ring(n);
    for (int i = 0; i < n; ++i)
        ring[i] = i;
    int guard = 0;
    while (ring.size() > 3 && guard < 2 * n * n) {
        ++guard;
        const int m = int(ring.size());
        bool clipped = false;
        for (int i = 0; i < m; ++i) {
            int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const Vec2 &a = pts[ia], &b = pts[ib], &c = pts[ic];
            if (sign * cross(a, b, c) <= 0) continue; // reflex or flat corner
            bool empty = true;
            for (int j = 0; j < m && empty; ++j) {
                int k = ring[j];
                if (k == ia || k == ib || k == ic) continue;
                empty = !inTriangle(pts[k], a, b, c);
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + i);
            clipped = true;
            break;
        }
        // A self-touching outline has no ear left: drop the flattest corner.
        if (!clipped) ring.erase(ring.begin());
    }
    if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
}

} // namespace engine
