/*
 * Holds the GLSL programs of the renderer as text, each a name, a vertex stage and a fragment
 * stage. The stages carry no #version line, so the text from prelude has to come ahead of them
 * when they are compiled. Attribute locations and uniform names are the contract with the drawing
 * code: renaming or renumbering one here breaks the matching setup there. The lit pass shades in
 * linear light and converts at the end, while sky, line, particle and overlay take display colours
 * directly. Line, particle and overlay output colour premultiplied by alpha, but lit outputs
 * straight alpha, so they need different blend functions.
 */
#include "engine/render/internal/shaders.h"

namespace rf::shaders {

// Returns the header for one of two GLSL dialects, OpenGL ES 3.0 or desktop 3.3 core. GLSL accepts
// nothing but whitespace and comments before #version, so this text must be the first piece of a
// shader. The result points to a string literal: it stays valid for the whole run and must not be
// freed.
const char* prelude(bool gles) {
  // ES fragment shaders have no default precision for float or sampler2DShadow, so without these
  // lines the lit shader would not compile there. The int and sampler2D lines raise defaults that
  // are lower in ES fragment shaders. Desktop GLSL needs none of them.
  return gles ? "#version 300 es\n"
                "precision highp float;\n"
                "precision highp int;\n"
                "precision highp sampler2D;\n"
                "precision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

// Shared colour helpers (linear light in, display sRGB out).
// Shared colour helpers (linear light in, display sRGB out). The curve is straight up to
// 0.8 so palette colours show as picked, with a soft shoulder instead of clipping.
#define RF_COLOR_FUNCS                                         \
  "vec3 toneMap(vec3 x) {\n"                                   \
  "    vec3 over = max(x - 0.8, 0.0);\n"                       \
  "    return min(x, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));\n" \
  "}\n"                                                        \
  "vec3 toDisplay(vec3 linear) { return pow(toneMap(linear), vec3(1.0 / 2.2)); }\n"

// Normals go through the inverse transpose of the model matrix, so uneven scale keeps them
// perpendicular; a zero scale has no inverse. uShadowMatrix must map into 0..1, since shadowFactor
// treats positions outside as lit. Ids and flags travel as floats and are rounded by adding 0.5;
// flags 3 means unlit with box uv. Unlit surfaces return before shadows, tone mapping and fog.
// Texture colour is raised to 2.2 to join the linear maths. Fog is mixed after toDisplay because
// its colour is already a display colour. Smoothness 0 to 1 moves the highlight exponent from 8 to
// 512.
const Source lit = {
    "lit",
    R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;        // linear rgb, alpha
layout(location = 9) in vec4 iPatternColor; // linear rgb, alpha
layout(location = 10) in vec4 iEmission;    // linear rgb, pattern id
layout(location = 11) in vec4 iUvTransform; // scale xy, offset zw
layout(location = 12) in vec4 iParams;      // smoothness, metallic, flags (1 unlit, 2 box uv), receive shadows

uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vUvTransform;
out vec3 vBoxPos;     // object space times the object's scale: metres on the object
out vec3 vBoxNormal;
out vec4 vColor;
out vec4 vPatternColor;
out vec4 vEmission;
out vec4 vParams;
out vec4 vShadowPos;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 normalMatrix = transpose(inverse(mat3(model)));
    vWorld = world.xyz;
    vNormal = normalMatrix * aNormal;
    vUv = aUv;
    vUvTransform = iUvTransform;
    vec3 scale = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vBoxPos = aPosition * scale;
    vBoxNormal = aNormal / max(scale, vec3(1e-6));
    vColor = iColor * aColor;
    vPatternColor = iPatternColor * vec4(aColor.rgb, 1.0);
    vEmission = iEmission;
    vParams = iParams;
    vShadowPos = uShadowMatrix * world;
    gl_Position = uViewProj * world;
}
)",
    R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vUvTransform;
in vec3 vBoxPos;
in vec3 vBoxNormal;
in vec4 vColor;
in vec4 vPatternColor;
in vec4 vEmission;
in vec4 vParams;
in vec4 vShadowPos;

uniform vec3 uCameraPos;
uniform vec3 uLightDir;      // toward the light
uniform vec3 uLightColor;    // linear, times intensity; zero when there is no light
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec4 uShadowParams;  // enabled, strength, radius in texels, 1 / map size
uniform vec4 uFog;           // display rgb of the horizon, density
uniform vec3 uSkyTop;        // linear, for reflections
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uTexture;

layout(location = 0) out vec4 fragColor;

)" RF_COLOR_FUNCS R"(

// Coverage of band-shaped patterns: signed distance d in pattern units, w = pixel footprint.
float cover(float d, float w) { return clamp(0.5 - d / max(w, 1e-5), 0.0, 1.0); }

float band(float x) {
    float d = abs(fract(x) - 0.5) - 0.25;
    return cover(-d, fwidth(x) * 1.2);
}

float patternMask(int id, vec2 uv) {
    if (id == 1) return band(uv.y);
    if (id == 2) {
        float a = band(uv.x), b = band(uv.y);
        return a + b - 2.0 * a * b;
    }
    if (id == 3) return band(uv.y + abs(fract(uv.x) - 0.5));
    if (id == 4) return band(uv.x + uv.y);
    if (id == 5) {
        vec2 g = abs(fract(uv - 0.5) - 0.5);
        vec2 w = fwidth(uv) * 1.2;
        return max(cover(g.x - 0.025, w.x), cover(g.y - 0.025, w.y));
    }
    if (id == 6) {
        vec2 f = fract(uv) - 0.5;
        float d = length(f) - 0.3;
        return cover(d, length(fwidth(uv)));
    }
    if (id == 7) {
        vec2 f = fract(uv) - 0.5;
        float r = length(f);
        float w = length(fwidth(uv));
        float inside = cover(r - 0.28, w);
        float ring = cover(abs(r - 0.28) - 0.03, w);
        float quadrant = (f.x * f.y > 0.0) ? 1.0 : 0.0;
        float split = cover(min(abs(f.x), abs(f.y)) - 0.012, w); // hairline between quadrants
        return max(ring, inside * max(quadrant, split));
    }
    return 0.0;
}

float shadowFactor(vec3 normal, float ndl) {
    if (uShadowParams.x < 0.5 || vParams.w < 0.5) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float texel = uShadowParams.w;
    float bias = texel * (0.6 + 1.5 * (1.0 - clamp(ndl, 0.0, 1.0)));
    float r = uShadowParams.z * texel;
    float sum = 0.0;
    // 3x3 taps of 2x2 hardware comparisons: a smooth 4x4-texel penumbra.
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * r, p.z - bias));
    float lit = sum / 9.0;
    return mix(1.0, lit, uShadowParams.y);
}

// Box mapping: the face's two other axes, picked by the dominant normal axis.
vec2 boxUv(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.x >= a.y && a.x >= a.z) return p.zy;
    if (a.y >= a.z) return p.xz;
    return p.xy;
}

vec3 skyColor(float y) {
    return y > 0.0 ? mix(uSkyHorizon, uSkyTop, pow(clamp(y, 0.0, 1.0), 0.6))
                   : mix(uSkyHorizon, uSkyBottom, pow(clamp(-y, 0.0, 1.0), 0.45));
}

void main() {
    int flags = int(vParams.z + 0.5);
    int patternId = int(vEmission.w + 0.5);
    vec2 uv = ((flags & 2) != 0 ? boxUv(vBoxPos, vBoxNormal) : vUv) * vUvTransform.xy + vUvTransform.zw;
    float m = patternMask(patternId, uv);
    vec4 tex = texture(uTexture, vec2(uv.x, 1.0 - uv.y));
    vec4 base = mix(vColor, vPatternColor, m) * vec4(pow(tex.rgb, vec3(2.2)), tex.a);
    vec3 albedo = base.rgb;

    if ((flags & 1) != 0) {
        fragColor = vec4(pow(clamp(albedo + vEmission.rgb, 0.0, 1.0), vec3(1.0 / 2.2)), base.a);
        return;
    }

    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 l = normalize(uLightDir);
    float ndl = dot(n, l);
    float shadow = shadowFactor(n, ndl);
    // Slightly wrapped diffuse keeps the dark side from going flat.
    float diffuse = clamp((ndl + 0.15) / 1.15, 0.0, 1.0) * shadow;

    float hemi = n.y * 0.5 + 0.5;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, hemi);
    // Cheap occlusion toward the ground plane and on downward faces.
    ambient *= mix(0.75, 1.0, hemi);

    float smoothness = vParams.x;
    vec3 h = normalize(l + v);
    float power = exp2(mix(3.0, 9.0, smoothness));
    float spec = pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 64.0 * smoothness * smoothness;
    float metallic = vParams.y;
    vec3 specColor = mix(vec3(0.04), albedo, metallic);
    float nv = max(dot(n, v), 0.0);
    float fresnel = pow(1.0 - nv, 5.0);
    // Reflected sky: what makes steel and chrome read as metal without an environment map.
    vec3 r = reflect(-v, n);
    vec3 env = skyColor(r.y) * mix(0.35, 1.0, shadow);
    vec3 envWeight = (specColor + (vec3(1.0) - specColor) * fresnel) * smoothness * smoothness;

    vec3 color = albedo * (ambient + uLightColor * diffuse) * (1.0 - metallic)
               + specColor * uLightColor * spec * shadow
               + env * envWeight
               + vEmission.rgb;

    vec3 display = toDisplay(color);
    float dist = length(uCameraPos - vWorld);
    float fog = 1.0 - exp(-dist * uFog.w);
    display = mix(display, uFog.rgb, clamp(fog, 0.0, 0.85));
    fragColor = vec4(display, base.a);
}
)",
};

// Renders instances from the light's view for their depth, which the rasterizer writes; the white
// colour carries no information. Position and model columns use the same locations as in lit (0
// and 4 to 7), so one vertex layout can feed both, and a change to either must be made in both.
// uLightViewProj yields clip space, whereas lit's uShadowMatrix must also include the step from
// -1..1 to 0..1. No bias is added here: shadowFactor subtracts it when comparing, from 0.6 texel
// facing the light to 2.1 at grazing angles. Instance alpha is not read, so a translucent object
// drawn here casts a full shadow.
const Source depth = {
    "depth",
    R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProj * model * vec4(aPosition, 1.0);
}
)",
    R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)",
};

// Covers the screen with one triangle made from gl_VertexID: ids 0, 1 and 2 give (-1,-1), (3,-1)
// and (-1,3), so no vertex buffer is read and three vertices must be drawn. Each corner is
// unprojected at the near and far planes, and the difference gives the view ray, which is
// normalized per pixel because interpolation changes its length. Depth comes out as exactly 1.0,
// so over a buffer cleared to 1.0 the depth test must accept equal values. The exponents 0.6 and
// 0.45 match skyColor in lit; change them together or reflections will drift from the visible sky.
const Source sky = {
    "sky",
    R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vDir = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)",
    R"(
in vec3 vDir;
uniform vec3 uTop;      // display sRGB
uniform vec3 uHorizon;
uniform vec3 uBottom;
layout(location = 0) out vec4 fragColor;
void main() {
    float y = normalize(vDir).y;
    vec3 c = y > 0.0 ? mix(uHorizon, uTop, pow(clamp(y, 0.0, 1.0), 0.6))
                     : mix(uHorizon, uBottom, pow(clamp(-y, 0.0, 1.0), 0.45));
    fragColor = vec4(c, 1.0);
}
)",
};

// Expands a segment into a flat ribbon turned toward the camera. The sideways direction is
// perpendicular to both the segment and the ray to the camera, and is found separately at each
// end. aCorner.y is -1 or +1, hence the 0.5: a width of 0.1 puts the edges 0.05 from the centre
// line. When the segment points at the camera the cross product vanishes, so a direction from the
// camera's forward axis replaces it; the 0.001 keeps that one non-zero when looking straight up or
// down. The edge fade takes about two pixels per side, so a ribbon two pixels wide is already half
// transparent in its middle.
const Source line = {
    "line",
    R"(
layout(location = 0) in vec2 aCorner;   // x: 0 at a, 1 at b; y: -1 or +1 across
layout(location = 1) in vec4 iA;        // point a, width at a
layout(location = 2) in vec4 iB;        // point b, width at b
layout(location = 3) in vec4 iColorA;   // display sRGB straight alpha
layout(location = 4) in vec4 iColorB;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
out vec4 vColor;
out float vAcross;
void main() {
    vec3 p = mix(iA.xyz, iB.xyz, aCorner.x);
    vec3 dir = iB.xyz - iA.xyz;
    vec3 toCam = uCameraPos - p;
    vec3 side = cross(dir, toCam);
    float len = length(side);
    side = len > 1e-6 ? side / len : normalize(cross(uCameraForward, vec3(0.0, 1.0, 0.001)));
    float width = mix(iA.w, iB.w, aCorner.x);
    gl_Position = uViewProj * vec4(p + side * width * 0.5 * aCorner.y, 1.0);
    vColor = mix(iColorA, iColorB, aCorner.x);
    vAcross = aCorner.y;
}
)",
    R"(
in vec4 vColor;
in float vAcross;
layout(location = 0) out vec4 fragColor;
void main() {
    // Soften the two long edges a little so thin lines do not crawl.
    float edge = 1.0 - smoothstep(1.0 - 2.0 * fwidth(vAcross), 1.0, abs(vAcross));
    float a = vColor.a * edge;
    fragColor = vec4(vColor.rgb * a, a);
}
)",
};

// Builds a quad facing the camera from its right and up axes. Shape 3 takes its angle from the
// on-screen velocity, less a quarter turn because the long side is y; below 1e-4 it keeps the
// given rotation. Its length factor is 2 at rest, 4 at speed 4, and stops at 6 from speed 8.
// vLocal comes from the unstretched corner, so the mask stretches with the quad. Output is
// premultiplied, and additive 1 writes alpha 0: under a One, OneMinusSrcAlpha blend that adds
// light without dimming the background, so both kinds can share one draw.
const Source particle = {
    "particle",
    R"(
layout(location = 0) in vec2 aCorner;   // -0.5..0.5
layout(location = 1) in vec4 iPosSize;  // world position, size
layout(location = 2) in vec4 iColor;    // display sRGB straight alpha
layout(location = 3) in vec4 iParams;   // rotation, shape, additive
layout(location = 4) in vec4 iVelocity; // world velocity
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec4 vColor;
out vec2 vLocal;
out vec2 vParams;
void main() {
    float angle = iParams.x;
    vec2 corner = aCorner;
    if (int(iParams.y + 0.5) == 3) {
        // Sparks are long and thin, stretched along their motion on screen.
        vec2 v = vec2(dot(iVelocity.xyz, uCameraRight), dot(iVelocity.xyz, uCameraUp));
        float speed = length(v);
        if (speed > 1e-4) angle = atan(v.y, v.x) - 1.5707963;
        corner.y *= 2.0 + min(speed * 0.5, 4.0);
    }
    float c = cos(angle), s = sin(angle);
    vec2 r = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y);
    vec3 world = iPosSize.xyz + (uCameraRight * r.x + uCameraUp * r.y) * iPosSize.w;
    gl_Position = uViewProj * vec4(world, 1.0);
    vColor = iColor;
    vLocal = aCorner * 2.0;
    vParams = iParams.yz;
}
)",
    R"(
in vec4 vColor;
in vec2 vLocal;
in vec2 vParams;
layout(location = 0) out vec4 fragColor;
void main() {
    int shape = int(vParams.x + 0.5);
    float mask;
    float d = length(vLocal);
    if (shape == 0) mask = pow(clamp(1.0 - d, 0.0, 1.0), 1.5);
    else if (shape == 1) mask = clamp((1.0 - d) / max(fwidth(d) * 1.5, 1e-4), 0.0, 1.0);
    else if (shape == 2) mask = 1.0;
    else mask = clamp(1.0 - abs(vLocal.x) * 2.0, 0.0, 1.0) * clamp(1.0 - abs(vLocal.y), 0.0, 1.0);
    float a = vColor.a * mask;
    if (a < 0.002) discard;
    fragColor = vec4(vColor.rgb * a, a * (1.0 - vParams.y));
}
)",
};

// Draws pixel rectangles with y = 0 at the bottom of the screen, since 0 maps to -1 in clip space.
// roundRect returns a signed distance, negative inside, which becomes one pixel of edge smoothing.
// The radius is limited to half the shorter side, so 40 on a 100x50 rectangle acts as 25 and gives
// a capsule. A positive outline keeps a band inside the edge: with outline 2, a pixel 1 inside
// stays and one 3 inside vanishes. The texture multiplies the colour, so a plain rectangle needs a
// white one bound.
const Source overlay = {
    "overlay",
    R"(
layout(location = 0) in vec2 aCorner;   // 0..1
layout(location = 1) in vec4 iRect;     // min xy, max xy in pixels
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iUv;       // u0 v0 u1 v1
layout(location = 4) in vec4 iParams;   // corner radius, outline
uniform vec2 uScreen;
out vec2 vLocal;   // pixels from the rect centre
out vec2 vHalf;
out vec4 vColor;
out vec2 vUv;
out vec2 vParams;
void main() {
    vec2 p = mix(iRect.xy, iRect.zw, aCorner);
    vHalf = (iRect.zw - iRect.xy) * 0.5;
    vLocal = p - (iRect.xy + iRect.zw) * 0.5;
    vColor = iColor;
    vUv = mix(iUv.xy, iUv.zw, aCorner);
    vParams = iParams.xy;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)",
    R"(
in vec2 vLocal;
in vec2 vHalf;
in vec4 vColor;
in vec2 vUv;
in vec2 vParams;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
float roundRect(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    float r = min(vParams.x, min(vHalf.x, vHalf.y));
    float d = roundRect(vLocal, vHalf, r);
    float a = clamp(0.5 - d, 0.0, 1.0);
    if (r <= 0.0) a = 1.0; // square quads keep their exact pixel edges
    if (vParams.y > 0.0) a *= clamp(0.5 + d + vParams.y, 0.0, 1.0);
    vec4 tex = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    vec4 c = vColor * tex;
    c.a *= a;
    if (c.a <= 0.0) discard;
    fragColor = vec4(c.rgb * c.a, c.a);
}
)",
};

// One triangle over the whole screen, no vertex buffer: the full-screen passes' vertices.
const char* const kFullScreenTriangle = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const Source vignette = {
    "vignette",
    kFullScreenTriangle,
    R"(
in vec2 vUv;
uniform float uStrength;
uniform float uAspect;
layout(location = 0) out vec4 fragColor;
void main() {
    vec2 q = (vUv - 0.5) * vec2(min(uAspect, 1.0), min(1.0 / uAspect, 1.0)) * 2.0;
    float d = length(q);
    float v = 1.0 - uStrength * smoothstep(0.55, 1.45, d);
    fragColor = vec4(vec3(v), 1.0);
}
)",
};

// Post-process anti-aliasing in the manner of FXAA: finds edges from luma contrast,
// estimates their direction and blends along it. Costs one single-sample target instead
// of a 4x multisampled colour and depth pair (16 MB at 540x960 on a software driver).
// It darkens the corners too (the vignette), saving a program and a full-screen pass.
const Source antialias = {
    "antialias",
    kFullScreenTriangle,
    R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
uniform float uStrength;  // vignette, as the vignette program draws it
uniform float uAspect;
layout(location = 0) out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float vignette() {
    vec2 q = (vUv - 0.5) * vec2(min(uAspect, 1.0), min(1.0 / uAspect, 1.0)) * 2.0;
    return 1.0 - uStrength * smoothstep(0.55, 1.45, length(q));
}
void main() {
    vec3 cM = texture(uScene, vUv).rgb;
    float lM = luma(cM);
    float lNW = luma(texture(uScene, vUv + vec2(-1.0, -1.0) * uTexel).rgb);
    float lNE = luma(texture(uScene, vUv + vec2(1.0, -1.0) * uTexel).rgb);
    float lSW = luma(texture(uScene, vUv + vec2(-1.0, 1.0) * uTexel).rgb);
    float lSE = luma(texture(uScene, vUv + vec2(1.0, 1.0) * uTexel).rgb);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    // Flat areas (most of the picture) keep their pixel untouched.
    if (lMax - lMin < max(0.0312, lMax * 0.125)) {
        fragColor = vec4(cM * vignette(), 1.0);
        return;
    }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.25 * 0.125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
    float lB = luma(b);
    fragColor = vec4(((lB < lMin || lB > lMax) ? a : b) * vignette(), 1.0);
}
)",
};

}  // namespace rf::shaders
