#include "net/pairing.h"

#include <QByteArray>

#include <sodium.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace net {

namespace {

using game::MatchRole;

// The channel identifier and both parties' associated data: fixed, as the
// two games have no names to put there.
constexpr std::string_view channel = "zwackpliff-2";
constexpr std::string_view joiner_data = "joiner";
constexpr std::string_view host_data = "host";

static_assert(share_hex_digits == 2 * std::tuple_size_v<cpace::Point>);
static_assert(confirm_hex_digits == 2 * std::tuple_size_v<cpace::Tag>);
static_assert(stream_hex_digits == 2 * std::tuple_size_v<StreamHeader>);

cpace::Bytes bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Hexadecimal digits (the codec has checked them) as bytes.
QByteArray from_hex(const std::string& digits) { return QByteArray::fromHex(QByteArray::fromStdString(digits)); }

cpace::Bytes bytes_of(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

template <std::size_t N>
std::string hex_of(const std::array<std::uint8_t, N>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), N).toHex().toStdString();
}

// A share as it came; nothing when it is not 32 bytes.
std::optional<cpace::Point> point_of(const std::string& digits)
{
    const QByteArray bytes = from_hex(digits);
    cpace::Point point{};
    if (static_cast<std::size_t>(bytes.size()) != point.size())
        return std::nullopt;
    std::copy(bytes.begin(), bytes.end(), point.begin());
    return point;
}

std::string described(const std::string& version, int protocol, const std::string& core)
{
    return "version " + version + " (protocol " + std::to_string(protocol) + ", core " + core + ")";
}

std::string wrong_secret(Purpose purpose)
{
    return purpose == Purpose::pair ? "wrong pairing code" : "the other game does not hold this match's key";
}

} // namespace

Pairing::Pairing(Identity me, JoinerSecret secret, std::string nonce)
    : m_role(MatchRole::joiner), m_me(std::move(me)), m_nonce(std::move(nonce)), m_secret(std::move(secret))
{
}

Pairing::Pairing(Identity me, HostDecision decide, std::string nonce)
    : m_role(MatchRole::host), m_me(std::move(me)), m_nonce(std::move(nonce)), m_decide(std::move(decide))
{
}

Pairing::~Pairing()
{
    sodium_memzero(m_secret.secret.data(), m_secret.secret.size());
    sodium_memzero(m_scalar.data(), m_scalar.size());
    sodium_memzero(&m_keys, sizeof m_keys);
}

std::vector<Message> Pairing::start() const
{
    return {Hello{protocol_number, m_role, m_me.game_version, m_me.core, m_nonce}};
}

PairingStep Pairing::receive(const Message& message)
{
    if (m_state != PairingState::going) {
        PairingStep step;
        step.state = m_state;
        step.reason = m_reason;
        return step;
    }
    if (const auto* hello = std::get_if<Hello>(&message))
        return on_hello(*hello);
    if (const auto* offer = std::get_if<Offer>(&message); offer && m_role == MatchRole::host)
        return on_offer(*offer);
    if (const auto* answer = std::get_if<Answer>(&message); answer && m_role == MatchRole::joiner)
        return on_answer(*answer);
    if (const auto* confirm = std::get_if<Confirm>(&message); confirm && m_role == MatchRole::host)
        return on_confirm(*confirm);
    // Words for the screen even when the other game gave none.
    if (const auto* refuse = std::get_if<Refuse>(&message)) {
        PairingStep step = end({}, refuse->reason.empty() ? "the other game refused to play" : refuse->reason);
        step.busy = m_role == MatchRole::joiner && refuse->busy;
        return step;
    }
    if (const auto* failure = std::get_if<Failure>(&message))
        return end({}, failure->reason.empty() ? "the other game closed the link" : failure->reason);
    // A keep-alive is never out of order.
    if (std::holds_alternative<Ping>(message))
        return {};
    if (std::holds_alternative<Bye>(message))
        return end({}, "the other player left the game");
    return protocol_error("a message out of order in the pairing");
}

bool Pairing::peer_closed()
{
    if (m_state != PairingState::going)
        return false;
    return end({}, "the other game closed the link").guess_spent;
}

PairingStep Pairing::on_hello(const Hello& hello)
{
    if (m_stage != Stage::hello)
        return protocol_error("a second hello");
    if (hello.protocol != protocol_number || hello.core != m_me.core) {
        std::string reason = "the other game is " + described(hello.game_version, hello.protocol, hello.core)
            + "; this one is " + described(m_me.game_version, protocol_number, m_me.core);
        return end({Refuse{reason}}, reason);
    }
    if (hello.role == m_role) {
        std::string reason = m_role == MatchRole::host ? "both games are hosting" : "both games are joining";
        return end({Refuse{reason}}, reason);
    }
    m_peer_nonce = hello.nonce;
    if (m_role == MatchRole::host) {
        m_stage = Stage::offer;
        return {};
    }
    const auto share = cpace::make_share(m_secret.secret, bytes_of(channel), sid());
    if (!share)
        return protocol_error("no key share could be made");
    m_scalar = share->secret;
    m_own_share = share->share;
    m_stage = Stage::answer;
    PairingStep step;
    step.send.push_back(Offer{m_secret.purpose, m_secret.match, hex_of(m_own_share)});
    return step;
}

PairingStep Pairing::on_offer(const Offer& offer)
{
    if (m_stage != Stage::offer)
        return protocol_error(m_stage == Stage::hello ? "an offer before the hello" : "a second offer");
    const auto joiner_share = point_of(offer.share);
    if (!joiner_share)
        return protocol_error("a key share that is not 32 bytes");
    HostVerdict verdict = m_decide ? m_decide(offer) : HostVerdict(HostRefusal{"this game takes no offers", false});
    if (auto* refusal = std::get_if<HostRefusal>(&verdict)) {
        std::string reason = refusal->reason.empty() ? "the host refused to play" : refusal->reason;
        return end({Refuse{reason, refusal->busy}}, reason);
    }
    m_secret.purpose = offer.purpose;
    m_secret.match = offer.match;
    m_secret.secret = std::get<PairingSecret>(std::move(verdict));
    const auto ours = cpace::make_share(m_secret.secret, bytes_of(channel), sid());
    if (!ours)
        return protocol_error("no key share could be made");
    const auto isk = cpace::initiator_responder_isk(ours->secret, *joiner_share, sid(), *joiner_share,
                                                    bytes_of(joiner_data), ours->share, bytes_of(host_data));
    if (!isk)
        return protocol_error("the joiner's key share is no valid point");
    m_keys = derive_link_keys(*isk);
    m_expected_tag = cpace::initiator_tag(*isk, sid(), *joiner_share, bytes_of(joiner_data));
    const cpace::Tag our_tag = cpace::responder_tag(*isk, sid(), ours->share, bytes_of(host_data));
    m_sealer.emplace(m_keys.host_to_joiner);
    m_stage = Stage::confirm;
    PairingStep step;
    step.send.push_back(Answer{hex_of(ours->share), hex_of(our_tag), hex_of(m_sealer->header())});
    return step;
}

PairingStep Pairing::on_answer(const Answer& answer)
{
    if (m_stage != Stage::answer)
        return protocol_error("an answer before the hello");
    const auto host_share = point_of(answer.share);
    if (!host_share)
        return protocol_error("a key share that is not 32 bytes");
    // Our own share sent back would pair us with ourselves.
    if (*host_share == m_own_share)
        return protocol_error("the other game sent our own key share back");
    const auto isk = cpace::initiator_responder_isk(m_scalar, *host_share, sid(), m_own_share, bytes_of(joiner_data),
                                                    *host_share, bytes_of(host_data));
    if (!isk)
        return protocol_error("the host's key share is no valid point");
    const cpace::Tag expected = cpace::responder_tag(*isk, sid(), *host_share, bytes_of(host_data));
    if (!cpace::tag_matches(expected, bytes_of(from_hex(answer.confirm)))) {
        const std::string reason = wrong_secret(m_secret.purpose);
        return end({Refuse{reason}}, reason);
    }
    const LinkKeys keys = derive_link_keys(*isk);
    auto reader = SealedFrameReader::open(keys.host_to_joiner, from_hex(answer.stream));
    if (!reader)
        return protocol_error("a stream header that is not 24 bytes");
    FrameSealer sealer(keys.joiner_to_host);
    const cpace::Tag our_tag = cpace::initiator_tag(*isk, sid(), m_own_share, bytes_of(joiner_data));
    m_state = PairingState::paired;
    PairingStep step;
    step.send.push_back(Confirm{hex_of(our_tag), hex_of(sealer.header())});
    step.state = m_state;
    step.link.emplace(PairedLink{m_secret.purpose, std::move(sealer), std::move(*reader), keys.match_key});
    return step;
}

PairingStep Pairing::on_confirm(const Confirm& confirm)
{
    if (m_stage != Stage::confirm)
        return protocol_error(m_stage == Stage::hello ? "a confirm before the hello" : "a confirm before the offer");
    if (!cpace::tag_matches(m_expected_tag, bytes_of(from_hex(confirm.confirm)))) {
        const std::string reason = wrong_secret(m_secret.purpose);
        return end({Refuse{reason}}, reason);
    }
    auto reader = SealedFrameReader::open(m_keys.joiner_to_host, from_hex(confirm.stream));
    if (!reader)
        return protocol_error("a stream header that is not 24 bytes");
    m_state = PairingState::paired;
    PairingStep step;
    step.state = m_state;
    step.link.emplace(PairedLink{m_secret.purpose, std::move(*m_sealer), std::move(*reader), m_keys.match_key});
    m_sealer.reset();
    return step;
}

bool Pairing::guess_pending() const
{
    return m_role == MatchRole::host && m_stage == Stage::confirm && m_secret.purpose == Purpose::pair;
}

PairingStep Pairing::end(std::vector<Message> send, std::string reason)
{
    PairingStep step;
    step.guess_spent = m_state == PairingState::going && guess_pending();
    m_state = PairingState::refused;
    m_reason = std::move(reason);
    step.send = std::move(send);
    step.state = m_state;
    step.reason = m_reason;
    return step;
}

PairingStep Pairing::protocol_error(std::string reason)
{
    return end({Failure{reason}}, reason);
}

std::vector<std::uint8_t> Pairing::sid() const
{
    const QByteArray host_nonce = from_hex(m_role == MatchRole::host ? m_nonce : m_peer_nonce);
    const QByteArray joiner_nonce = from_hex(m_role == MatchRole::host ? m_peer_nonce : m_nonce);
    std::vector<std::uint8_t> sid(host_nonce.begin(), host_nonce.end());
    sid.insert(sid.end(), joiner_nonce.begin(), joiner_nonce.end());
    return sid;
}

} // namespace net
