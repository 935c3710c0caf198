#include "engine/softbody/internal/soft_solver.h"

#include <BulletSoftBody/btSoftBody.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/softbody/internal/soft_rigid_contacts.h"

namespace rf {

void SoftSolver::processCollision(btSoftBody* body, const btCollisionObjectWrapper* other) {
  if (!addExactContacts(*body, *other)) btDefaultSoftBodySolver::processCollision(body, other);
}

void SoftSolver::solveConstraints(btScalar) {
  for (int i = 0; i < m_softBodySet.size(); ++i) {
    btSoftBody* body = m_softBodySet[i];
    if (body->isActive()) solve(*body);
  }
}

// Bullet's btSoftBody::solveConstraints for what these bodies use (no clusters,
// anchors, velocity or drift passes: those go to Bullet's own), the links' pass here.
// Bullet's also refreshes two link values only its velocity pass reads, and sets up its
// clusters with two heap blocks a call; neither is needed without them.
void SoftSolver::solve(btSoftBody& body) {
  const btSoftBody::Config& cfg = body.m_cfg;
  if (body.m_clusters.size() > 0 || body.m_anchors.size() > 0 || cfg.viterations > 0 || cfg.diterations > 0 ||
      body.m_nodes.size() == 0) {
    body.solveConstraints();
    return;
  }
  if (cfg.piterations > 0) {
    packLinks(body);
    for (int it = 0; it < cfg.piterations; ++it) {
      const btScalar ti = it / btScalar(cfg.piterations);
      for (int s = 0; s < cfg.m_psequence.size(); ++s) {
        if (cfg.m_psequence[s] == btSoftBody::ePSolver::Linear)
          relaxLinks(body);
        else
          btSoftBody::getSolver(cfg.m_psequence[s])(&body, 1, ti);
      }
    }
    const btScalar vc = body.m_sst.isdt * (1 - cfg.kDP);
    for (int i = 0, n = body.m_nodes.size(); i < n; ++i) {
      btSoftBody::Node& node = body.m_nodes[i];
      node.m_v = (node.m_x - node.m_q) * vc;
      node.m_f = btVector3(0, 0, 0);
    }
  }
}

// The links in groups that share no particle, each group in Bullet's order: a link
// then never waits for the one before it to move a particle (Bullet's order chains
// them, each division waiting on the last). The order is kept per body; the constants
// are read again on every solve.
void SoftSolver::packLinks(const btSoftBody& body) {
  const int count = body.m_links.size(), n = body.m_nodes.size();
  const btSoftBody::Node* first = &body.m_nodes[0];
  if (orderFor_ != &body || int(order_.size()) != count) {
    orderFor_ = &body;
    std::vector<uint64_t> used(size_t(n), 0);
    std::vector<int>& group = groupOf_;
    group.assign(size_t(count), 63);
    for (int i = 0; i < count; ++i) {
      const btSoftBody::Link& l = body.m_links[i];
      const size_t a = size_t(l.m_n[0] - first), b = size_t(l.m_n[1] - first);
      const uint64_t taken = used[a] | used[b];
      const int g = taken == ~uint64_t(0) ? 63 : std::countr_one(taken);
      group[size_t(i)] = g;
      used[a] |= uint64_t(1) << g;
      used[b] |= uint64_t(1) << g;
    }
    order_.resize(size_t(count));
    for (int i = 0; i < count; ++i) order_[size_t(i)] = i;
    std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) { return group[size_t(x)] < group[size_t(y)]; });
  }
  links_.clear();
  groupEnds_.clear();
  int last = -1;
  for (int i : order_) {
    const btSoftBody::Link& l = body.m_links[i];
    if (!(l.m_c0 > 0)) continue;
    if (groupOf_[size_t(i)] != last && !links_.empty()) groupEnds_.push_back(links_.size());
    last = groupOf_[size_t(i)];
    links_.push_back({int(l.m_n[0] - first), int(l.m_n[1] - first), l.m_c0, l.m_c1});
  }
  groupEnds_.push_back(links_.size());
  x_.resize(size_t(n));
  im_.resize(size_t(n));
  for (int i = 0; i < n; ++i) im_[size_t(i)] = body.m_nodes[i].m_im;
}

namespace {

using Link = SoftSolver::PackedLink;

inline void relaxOne(const Link& l, btVector3* x, const btScalar* im) {
  btVector3& a = x[l.a];
  btVector3& b = x[l.b];
  const btVector3 del = b - a;
  const btScalar len = del.length2();
  if (l.c1 + len > SIMD_EPSILON) {
    const btScalar k = (l.c1 - len) / (l.c0 * (l.c1 + len));
    a -= del * (k * im[l.a]);
    b += del * (k * im[l.b]);
  }
}

#if defined(__SSE2__) && !defined(BT_USE_DOUBLE_PRECISION)
// Four links of one group (no particle in common) at once, each lane the same
// operations as relaxOne in the same order, so the same results.
inline void relaxFour(const Link* l, btVector3* x, const btScalar* im) {
  float* p[8];
  __m128 a[4], del[4];
  for (int j = 0; j < 4; ++j) {
    p[j] = x[l[j].a];
    p[4 + j] = x[l[j].b];
    a[j] = _mm_loadu_ps(p[j]);
    del[j] = _mm_sub_ps(_mm_loadu_ps(p[4 + j]), a[j]);
  }
  __m128 dx = del[0], dy = del[1], dz = del[2], dw = del[3];
  _MM_TRANSPOSE4_PS(dx, dy, dz, dw);
  const __m128 len = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
  const __m128 c0 = _mm_setr_ps(l[0].c0, l[1].c0, l[2].c0, l[3].c0);
  const __m128 c1 = _mm_setr_ps(l[0].c1, l[1].c1, l[2].c1, l[3].c1);
  const __m128 sum = _mm_add_ps(c1, len);
  const __m128 live = _mm_cmpgt_ps(sum, _mm_set1_ps(SIMD_EPSILON));
  const __m128 k = _mm_and_ps(live, _mm_div_ps(_mm_sub_ps(c1, len), _mm_mul_ps(c0, sum)));
  alignas(16) float ka[4], kb[4];
  _mm_store_ps(ka, _mm_mul_ps(k, _mm_setr_ps(im[l[0].a], im[l[1].a], im[l[2].a], im[l[3].a])));
  _mm_store_ps(kb, _mm_mul_ps(k, _mm_setr_ps(im[l[0].b], im[l[1].b], im[l[2].b], im[l[3].b])));
  for (int j = 0; j < 4; ++j) {
    _mm_storeu_ps(p[j], _mm_sub_ps(a[j], _mm_mul_ps(del[j], _mm_set1_ps(ka[j]))));
    const __m128 b = _mm_loadu_ps(p[4 + j]);
    _mm_storeu_ps(p[4 + j], _mm_add_ps(b, _mm_mul_ps(del[j], _mm_set1_ps(kb[j]))));
  }
}
#else
inline void relaxFour(const Link* l, btVector3* x, const btScalar* im) {
  for (int j = 0; j < 4; ++j) relaxOne(l[j], x, im);
}
#endif

}  // namespace

void SoftSolver::relaxLinks(btSoftBody& body) {
  const int n = body.m_nodes.size();
  for (int i = 0; i < n; ++i) x_[size_t(i)] = body.m_nodes[i].m_x;
  btVector3* x = x_.data();
  const btScalar* im = im_.data();
  size_t start = 0;
  for (size_t end : groupEnds_) {
    size_t i = start;
    for (; i + 4 <= end; i += 4) relaxFour(&links_[i], x, im);
    for (; i < end; ++i) relaxOne(links_[i], x, im);
    start = end;
  }
  for (int i = 0; i < n; ++i) body.m_nodes[i].m_x = x_[size_t(i)];
}

}  // namespace rf
