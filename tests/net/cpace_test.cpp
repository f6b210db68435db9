// CPace against the published test vectors of draft-irtf-cfrg-cpace-21
// (appendix A.1 for the string helpers, B.3 for CPACE-RISTR255-SHA512),
// and the keys the game takes from it.

#include "net/cpace.h"
#include "net/link_keys.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace {

using namespace net::cpace;

std::vector<std::uint8_t> bytes(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}

template <std::size_t N>
std::array<std::uint8_t, N> array_of(const char* hex)
{
    const std::vector<std::uint8_t> raw = bytes(hex);
    EXPECT_EQ(raw.size(), N);
    std::array<std::uint8_t, N> out{};
    std::copy_n(raw.begin(), std::min(N, raw.size()), out.begin());
    return out;
}

std::vector<std::uint8_t> text(std::string_view t)
{
    return {t.begin(), t.end()};
}

template <typename Range>
std::string hex(const Range& data)
{
    return QByteArray(reinterpret_cast<const char*>(std::data(data)), static_cast<qsizetype>(std::size(data)))
        .toHex()
        .toStdString();
}

// Appendix B.3's inputs and outputs.
struct DraftVectors {
    std::vector<std::uint8_t> prs = text("Password");
    std::vector<std::uint8_t> ci = bytes("0b415f696e69746961746f720b425f726573706f6e646572");
    std::vector<std::uint8_t> sid = bytes("7e4b4791d6a8ef019b936c79fb7f2c57");
    std::vector<std::uint8_t> ada = text("ADa");
    std::vector<std::uint8_t> adb = text("ADb");
    Scalar ya = array_of<32>("da3d23700a9e5699258aef94dc060dfda5ebb61f02a5ea77fad53f4ff0976d08");
    Scalar yb = array_of<32>("d2316b454718c35362d83d69df6320f38578ed5984651435e2949762d900b80d");
    const char* generator_string = "11435061636552697374726574746f3235350850617373776f726464"
                                   "00000000000000000000000000000000000000000000000000000000"
                                   "00000000000000000000000000000000000000000000000000000000"
                                   "00000000000000000000000000000000000000000000000000000000"
                                   "00000000000000000000000000000000180b415f696e69746961746f"
                                   "720b425f726573706f6e646572107e4b4791d6a8ef019b936c79fb7f"
                                   "2c57";
    const char* g = "222b6b195fe84b1652badb6f6a3ae3d24341e7306967f0b8115b40d5698c7e56";
    const char* share_a = "d6bac480f2c386c394efc7c47adb9925dcd2630b64f240c50f8d0eec482b9157";
    const char* share_b = "3ea7e0b19560d7c0b0f5734f63b955286dfa8232b5ebe63324e2d9e7433f7258";
    const char* k = "80b69a8a76457ab6a4d7f887a4bf6b55a2f80ac19c333f917a05fc9887c8b40f";
    const char* isk_ir = "b69effbf61b51d56401c0f65601abe428de8206feaaf0e32198896dcae7b35cd"
                         "2b38950a39dfd5d4a79164614c2984f7daa460b588c1e80c3fa2068af7900447";
};

TEST(Cpace, StringHelpersAsTheDraft)
{
    std::vector<std::uint8_t> counting(128);
    std::iota(counting.begin(), counting.end(), std::uint8_t{0});
    const std::vector<std::uint8_t> first_127(counting.begin(), counting.begin() + 127);

    EXPECT_EQ(hex(prepend_len({})), "00");
    EXPECT_EQ(hex(prepend_len(text("1234"))), "0431323334");
    EXPECT_EQ(hex(prepend_len(first_127)), "7f" + hex(first_127));
    // 128 is the first length that takes two LEB128 bytes.
    EXPECT_EQ(hex(prepend_len(counting)), "8001" + hex(counting));

    const auto a = text("1234"), b = text("5"), c = text("678");
    EXPECT_EQ(hex(lv_cat({a, b, {}, c})), "043132333401350003363738");
}

TEST(Cpace, DraftVectorsRistretto255Sha512)
{
    const DraftVectors v;
    EXPECT_EQ(hex(generator_string(v.prs, v.ci, v.sid)), v.generator_string);
    EXPECT_EQ(hex(calculate_generator(v.prs, v.ci, v.sid)), v.g);

    const std::optional<Share> a = make_share_with(v.ya, v.prs, v.ci, v.sid);
    const std::optional<Share> b = make_share_with(v.yb, v.prs, v.ci, v.sid);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(hex(a->share), v.share_a);
    EXPECT_EQ(hex(b->share), v.share_b);

    EXPECT_EQ(hex(scalar_mult_vfy(v.ya, b->share).value()), v.k);
    EXPECT_EQ(hex(scalar_mult_vfy(v.yb, a->share).value()), v.k);

    // Initiator and responder each from their own side.
    const auto isk_a = initiator_responder_isk(v.ya, b->share, v.sid, a->share, v.ada, b->share, v.adb);
    const auto isk_b = initiator_responder_isk(v.yb, a->share, v.sid, a->share, v.ada, b->share, v.adb);
    ASSERT_TRUE(isk_a && isk_b);
    EXPECT_EQ(hex(*isk_a), v.isk_ir);
    EXPECT_EQ(hex(*isk_b), v.isk_ir);
}

TEST(Cpace, ScalarMultVfyAsTheDraft)
{
    const Scalar s = array_of<32>("7cd0e075fa7955ba52c02759a6c90dbbfc10e6d40aea8d283e407d88cf538a05");
    const Point valid = array_of<32>("2c3c6b8c4f3800e7aef6864025b4ed79bd599117e427c41bd47d93d654b4a51c");
    EXPECT_EQ(hex(scalar_mult_vfy(s, valid).value()),
              "7c13645fe790a468f62c39beb7388e541d8405d1ade69d1778c5fe3e7f6b600e");

    // B.3.11: an encoding that does not decode, and the neutral element.
    const Point invalid = array_of<32>("2b3c6b8c4f3800e7aef6864025b4ed79bd599117e427c41bd47d93d654b4a51c");
    const Point identity{};
    for (const Point& bad : {invalid, identity}) {
        SCOPED_TRACE(hex(bad));
        EXPECT_FALSE(scalar_mult_vfy(s, bad));
        // In either side's message, the exchange ends.
        const DraftVectors v;
        const Share a = make_share_with(v.ya, v.prs, v.ci, v.sid).value();
        const Share b = make_share_with(v.yb, v.prs, v.ci, v.sid).value();
        EXPECT_FALSE(initiator_responder_isk(v.ya, bad, v.sid, a.share, v.ada, bad, v.adb));
        EXPECT_FALSE(initiator_responder_isk(v.yb, bad, v.sid, bad, v.ada, b.share, v.adb));
    }
}

// The draft gives no vectors for its key confirmation (section 10.4); these
// were worked from its formula over the B.3 values with Python's hashlib
// and hmac, and the link keys from BLAKE2b keyed with ISK_IR likewise.
TEST(Cpace, ConfirmationAndLinkKeysOfTheDraftIsk)
{
    const DraftVectors v;
    const Isk isk = array_of<64>(v.isk_ir);
    const Point share_a = array_of<32>(v.share_a);
    const Point share_b = array_of<32>(v.share_b);
    const Tag ta = initiator_tag(isk, v.sid, share_a, v.ada);
    const Tag tb = responder_tag(isk, v.sid, share_b, v.adb);
    EXPECT_EQ(hex(ta), "30478d28d83ae3b214295e91f4a3eb62999a8ed94575075db4a7d3bc3e4d26f1"
                       "6c51adba12dc7771372637a46b5134e0937cddd7d820bfdd83be335e339eb57a");
    EXPECT_EQ(hex(tb), "e927a7da291676f8878caae9cb70407d2f14117e6f9ff9adcfda797c4bcf2bd2"
                       "fefd2ca3f2ddcce81b7386996c895b2f359010cc92069d5ff4ad49a977de79a6");

    const net::LinkKeys keys = net::derive_link_keys(isk);
    EXPECT_EQ(hex(keys.host_to_joiner), "4cafeb6eea8ead323b5a7acb5a2edcaf6724deb8ac3559f23c37594ca67994d6");
    EXPECT_EQ(hex(keys.joiner_to_host), "27287f459a50ee0d27e31b83bc6f31256cbca820e9b5e43dfdba215062b09bc6");
    EXPECT_EQ(hex(keys.match_key), "1bc0857e9bb01ba763e89b0d6c63b23853ef6f8bf7bb196283b6714164b0d54e");
}

TEST(Cpace, TagMatchesOnlyTheWholeTag)
{
    Tag tag{};
    for (std::size_t i = 0; i < tag.size(); ++i)
        tag[i] = static_cast<std::uint8_t>(i * 7 + 1);
    EXPECT_TRUE(tag_matches(tag, tag));
    for (std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{63}}) {
        Tag flipped = tag;
        flipped[at] ^= 0x01;
        EXPECT_FALSE(tag_matches(tag, flipped)) << at;
    }
    EXPECT_FALSE(tag_matches(tag, Bytes(tag).first(32)));
    EXPECT_FALSE(tag_matches(tag, {}));
}

// The game's own inputs, end to end with fresh scalars: the joiner is A,
// the host B.
struct Exchange {
    std::optional<Isk> joiner_isk;
    std::optional<Isk> host_isk;
    Point joiner_share{};
    Point host_share{};
};

const std::vector<std::uint8_t> game_ci = text("zwackpliff-2");
const std::vector<std::uint8_t> game_sid = bytes("000102030405060708090a0b0c0d0e0f"
                                                 "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
const std::vector<std::uint8_t> joiner_ad = text("joiner");
const std::vector<std::uint8_t> host_ad = text("host");

Exchange exchange(std::string_view joiner_code, std::string_view host_code)
{
    const Share a = make_share(text(joiner_code), game_ci, game_sid).value();
    const Share b = make_share(text(host_code), game_ci, game_sid).value();
    Exchange e;
    e.joiner_share = a.share;
    e.host_share = b.share;
    e.joiner_isk = initiator_responder_isk(a.secret, b.share, game_sid, a.share, joiner_ad, b.share, host_ad);
    e.host_isk = initiator_responder_isk(b.secret, a.share, game_sid, a.share, joiner_ad, b.share, host_ad);
    return e;
}

TEST(Cpace, SameCodeAgreesAndConfirms)
{
    const Exchange e = exchange("042917", "042917");
    ASSERT_TRUE(e.joiner_isk && e.host_isk);
    EXPECT_EQ(*e.joiner_isk, *e.host_isk);
    // Each checks the other's tag as it computes it itself.
    const Tag host_sent = responder_tag(*e.host_isk, game_sid, e.host_share, host_ad);
    const Tag joiner_sent = initiator_tag(*e.joiner_isk, game_sid, e.joiner_share, joiner_ad);
    EXPECT_TRUE(tag_matches(responder_tag(*e.joiner_isk, game_sid, e.host_share, host_ad), host_sent));
    EXPECT_TRUE(tag_matches(initiator_tag(*e.host_isk, game_sid, e.joiner_share, joiner_ad), joiner_sent));
    // A tag sent back to its sender is no proof.
    EXPECT_FALSE(tag_matches(host_sent, joiner_sent));
}

TEST(Cpace, DifferentCodesDisagreeAndTagsFail)
{
    const Exchange e = exchange("042917", "042918");
    ASSERT_TRUE(e.joiner_isk && e.host_isk);
    EXPECT_NE(*e.joiner_isk, *e.host_isk);
    const Tag host_sent = responder_tag(*e.host_isk, game_sid, e.host_share, host_ad);
    const Tag joiner_sent = initiator_tag(*e.joiner_isk, game_sid, e.joiner_share, joiner_ad);
    EXPECT_FALSE(tag_matches(responder_tag(*e.joiner_isk, game_sid, e.host_share, host_ad), host_sent));
    EXPECT_FALSE(tag_matches(initiator_tag(*e.host_isk, game_sid, e.joiner_share, joiner_ad), joiner_sent));
    const net::LinkKeys joiner_keys = net::derive_link_keys(*e.joiner_isk);
    const net::LinkKeys host_keys = net::derive_link_keys(*e.host_isk);
    EXPECT_NE(joiner_keys.host_to_joiner, host_keys.host_to_joiner);
    EXPECT_NE(joiner_keys.match_key, host_keys.match_key);
}

TEST(Cpace, FreshScalarsMakeFreshShares)
{
    const Scalar first = sample_scalar();
    const Scalar second = sample_scalar();
    EXPECT_NE(first, second);
    EXPECT_NE(first, Scalar{});
    // Below the group's order: the top four bits of the last byte are clear.
    EXPECT_LE(first[31], 0x10);
    EXPECT_LE(second[31], 0x10);
}

} // namespace
