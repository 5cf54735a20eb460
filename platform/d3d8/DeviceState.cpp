/*
 * Builds the state a device starts from and returns to on reset. Every render state and every
 * stage state is zeroed first, and then only the entries whose default is not zero are written.
 * After that, the transforms become identity, the viewport covers the whole target, and the
 * material, lights, stream stride and vertex shader are cleared.
 */
#include "d3d8/DeviceState.h"

namespace platform::d3d {

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m{};
    // The chained assignment sets the diagonal to 1; the value-initialised matrix leaves every
    // other element at 0.
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DLIGHT8 DefaultLight()
{
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

void ResetToDefaults(DeviceState& state, UINT width, UINT height, bool depthBuffer)
{
    DWORD* rs = state.renderStates;
    // Zeroing every slot first gives any state without its own line below a value of 0.
    for (int i = 0; i < kRenderStateCount; ++i) rs[i] = 0;
    rs[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_ALPHATESTENABLE] = FALSE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_SPECULARENABLE] = FALSE;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_AMBIENT] = 0;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_NORMALIZENORMALS] = FALSE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    // Float states are held as the bit pattern of the float, so 1.0f is stored through FloatState
    // and StateFloat turns it back into a float.
    rs[D3DRS_POINTSIZE] = FloatState(1.0f);
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    for (int s = 0; s < kMaxStages; ++s) {
        DWORD* ts = state.stageStates[s];
        for (int i = 0; i < kStageStateCount; ++i) ts[i] = 0;
        // Only stage 0 is active, modulating the texture by the current colour; every later stage
        // starts disabled.
        ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the coordinate set of its own number, so stage 2 uses set 2.
        ts[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_BORDERCOLOR] = 0;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MIPMAPLODBIAS] = FloatState(0.0f);
        ts[D3DTSS_MAXMIPLEVEL] = 0;
        ts[D3DTSS_MAXANISOTROPY] = 1;
    }

    state.world = state.view = state.projection = IdentityMatrix();
    state.viewport = {0, 0, width, height, 0.0f, 1.0f};
    state.material = D3DMATERIAL8{};
    // Emptying the list makes every light index unset again.
    state.lights.clear();
    state.streamStride = 0;
    state.vertexShader = 0;
}

} // namespace platform::d3d
