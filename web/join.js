"use strict";
// The browser's end of network play: when a hosting game serves this page,
// a box asks for the pairing code and the page joins that game's match as
// a desktop joiner does, over a WebSocket at /link whose bytes are those
// of the desktop's TCP link: plain JSON lines to pair, then sealed frames.
// The browser plays red.
//
// CPace (CPACE-RISTR255-SHA512, the joiner as initiator) and the sealed
// frames (crypto_secretstream_xchacha20poly1305) are libsodium's, its
// official sumo build (sodium/), loaded only when the page is served by a
// host. Nothing here computes a primitive itself.
(function () {
  const PROTOCOL = 2;
  const MAX_LINE = 4096;
  const SEAL_OVERHEAD = 17;
  const MAX_FRAME = MAX_LINE + SEAL_OVERHEAD;
  const SHA512_BLOCK = 128;
  const ASCII = new TextEncoder();
  const TEXT = new TextDecoder("utf-8", { fatal: true });
  const bytes = (text) => ASCII.encode(text);
  const CPACE_DSI = bytes("CPaceRistretto255");
  const CPACE_DSI_ISK = bytes("CPaceRistretto255_ISK");
  const CHANNEL = bytes("zwackpliff-2");
  const AD_JOINER = bytes("joiner");
  const AD_HOST = bytes("host");
  const LABELS = ["zwackpliff host to joiner", "zwackpliff joiner to host", "zwackpliff match key"].map(bytes);
  // Silence the host allows before it calls the link lost is longer than this.
  const PING_EVERY_MS = 2000;
  // As the desktop's link times (net/link_times.h): the pairing's bound
  // (the connection's included), the silence after which the link is
  // lost, and how often and for how long a joiner tries to come back.
  const HANDSHAKE_MS = 15000;
  const LOST_AFTER_MS = 20000;
  const RETRY_EVERY_MS = 2000;
  const COME_BACK_WITHIN_MS = 300000;
  // As the desktop joiner says it when a start's inputs do not all come.
  const PROMISE_BROKEN = "the host promised inputs it did not send";
  // The match this tab plays, to take its seat again after a reload: its
  // name and key in the tab's own storage, gone with the tab.
  const SEAT_STORE = "zwackpliff.seat";

  let sodium = null;

  function concat(...parts) {
    const out = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  const toHex = (data) => Array.from(data, (b) => b.toString(16).padStart(2, "0")).join("");
  function fromHex(text) {
    if (typeof text !== "string" || !/^([0-9a-f]{2})*$/.test(text)) return null;
    const out = new Uint8Array(text.length / 2);
    for (let i = 0; i < out.length; ++i) out[i] = parseInt(text.substr(2 * i, 2), 16);
    return out;
  }

  // The draft's string helpers: LEB128 of the length, then the bytes.
  function prependLen(data) {
    const length = [];
    let n = data.length;
    do {
      length.push((n & 0x7f) | (n >= 128 ? 0x80 : 0));
      n = Math.floor(n / 128);
    } while (n > 0);
    return concat(Uint8Array.from(length), data);
  }
  const lvCat = (...parts) => concat(...parts.map(prependLen));

  function generatorString(dsi, prs, ci, sid) {
    const zpad = Math.max(0, SHA512_BLOCK - 1 - prependLen(prs).length - prependLen(dsi).length);
    return lvCat(dsi, prs, new Uint8Array(zpad), ci, sid);
  }
  const calculateGenerator = (prs, ci, sid) =>
    sodium.crypto_core_ristretto255_from_hash(sodium.crypto_hash_sha512(generatorString(CPACE_DSI, prs, ci, sid)));

  // scalar * point, or null for a point that does not decode or a product
  // that is the neutral element (libsodium refuses both).
  function scalarMultVfy(scalar, point) {
    if (!point || point.length !== 32) return null;
    try {
      return sodium.crypto_scalarmult_ristretto255(scalar, point);
    } catch (error) {
      return null;
    }
  }
  const shareOf = (scalar, prs, ci, sid) => scalarMultVfy(scalar, calculateGenerator(prs, ci, sid));
  const iskOf = (k, sid, ya, ada, yb, adb) =>
    sodium.crypto_hash_sha512(concat(lvCat(CPACE_DSI_ISK, sid, k), lvCat(ya, ada), lvCat(yb, adb)));
  const macKey = (sid, isk) => sodium.crypto_hash_sha512(concat(bytes("CPaceMac"), sid, isk));
  function hmacSha512(key, message) {
    const state = sodium.crypto_auth_hmacsha512_init(key);
    sodium.crypto_auth_hmacsha512_update(state, message);
    return sodium.crypto_auth_hmacsha512_final(state);
  }
  const initiatorTag = (isk, sid, ya, ada = AD_JOINER) => hmacSha512(macKey(sid, isk), lvCat(ya, ada));
  const responderTag = (isk, sid, yb, adb = AD_HOST) => hmacSha512(macKey(sid, isk), lvCat(yb, adb));
  // Host to joiner, joiner to host, and the match key: BLAKE2b keyed with ISK.
  const linkKeys = (isk) => LABELS.map((label) => sodium.crypto_generichash(32, label, isk));
  const sameTag = (a, b) => a !== null && a.length === b.length && sodium.memcmp(a, b);

  const lineOf = (message) => bytes(JSON.stringify(message) + "\n");
  function parseLine(line) {
    try {
      const message = JSON.parse(TEXT.decode(line));
      return message && typeof message === "object" && !Array.isArray(message) ? message : null;
    } catch (error) {
      return null;
    }
  }

  // One link to the host: pairs with the code, or with the key of the
  // match `seat` ({match, key}) to take its seat again, then carries sealed
  // messages. `events`: paired(), message(m), ended(words, how), how being
  // "lost" (the connection closed or went silent: worth trying again),
  // "busy" (the host said try later) or "over" (refused, left, failed).
  class Joiner {
    constructor(url, code, core, events, seat = null) {
      this.seat = seat;
      this.secret = seat ? seat.key : bytes(code);
      this.core = core;
      this.events = events;
      this.buffer = new Uint8Array(0);
      this.stage = "hello";
      this.ended = false;
      this.matchKey = null;
      // The inputs the host's start promised and not yet come.
      this.promised = 0;
      this.promiseDeadline = null;
      this.socket = new WebSocket(url);
      this.socket.binaryType = "arraybuffer";
      this.socket.onmessage = (event) => this.arrived(new Uint8Array(event.data));
      this.socket.onclose = () => this.end("the link to the host was lost", "lost");
      this.socket.onerror = () => this.end("the host cannot be reached", "lost");
      this.quiet = setTimeout(() => this.end("the host did not finish the pairing", "lost"), HANDSHAKE_MS);
    }

    // Heard from the host: the silence starts again.
    heard() {
      if (this.stage !== "paired") return;
      clearTimeout(this.quiet);
      this.quiet = setTimeout(() => this.end(`nothing heard from the host for ${LOST_AFTER_MS / 1000} s`, "lost"),
                              LOST_AFTER_MS);
    }

    sendPlain(message) {
      this.socket.send(lineOf(message));
    }

    send(message) {
      if (this.stage !== "paired" || this.ended) return;
      const plain = lineOf(message).subarray(0, -1);
      const sealed = sodium.crypto_secretstream_xchacha20poly1305_push(
        this.sealer, plain, null, sodium.crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
      const frame = new Uint8Array(2 + sealed.length);
      frame[0] = sealed.length >> 8;
      frame[1] = sealed.length & 0xff;
      frame.set(sealed, 2);
      this.socket.send(frame);
    }

    // The match stopped here: the host hears why (and the shot, out of step).
    fail(reason, shot) {
      const message = { m: "failure", reason: reason.slice(0, 1024) };
      if (shot !== undefined) message.shot = shot;
      this.send(message);
      this.close();
    }

    // The person left (Quit): the host plays on at its own keyboard.
    leave() {
      this.send({ m: "bye" });
      this.close();
    }

    close() {
      this.ended = true;
      clearInterval(this.pinger);
      clearTimeout(this.quiet);
      clearTimeout(this.promiseDeadline);
      this.socket.close();
    }

    end(words, how = "over") {
      if (this.ended) return;
      this.close();
      this.events.ended(words, how);
    }

    arrived(data) {
      if (this.ended) return;
      this.heard();
      this.buffer = concat(this.buffer, data);
      while (!this.ended) {
        if (this.stage === "paired") {
          if (this.buffer.length < 2) return;
          const size = (this.buffer[0] << 8) | this.buffer[1];
          if (size < SEAL_OVERHEAD || size > MAX_FRAME)
            return this.end(`the link was tampered with: a sealed frame of ${size} bytes`);
          if (this.buffer.length < 2 + size) return;
          const sealed = this.buffer.slice(2, 2 + size);
          this.buffer = this.buffer.slice(2 + size);
          let opened = null;
          try {
            opened = sodium.crypto_secretstream_xchacha20poly1305_pull(this.opener, sealed, null);
          } catch (error) {
            opened = null;
          }
          const message = opened ? parseLine(opened.message) : null;
          if (!message) return this.end("the link was tampered with: a sealed frame did not open");
          this.takeSealed(message);
        } else {
          const end = this.buffer.indexOf(10);
          if (end < 0) {
            if (this.buffer.length >= MAX_LINE) this.end("the host sent a line too long");
            return;
          }
          const message = parseLine(this.buffer.subarray(0, end));
          this.buffer = this.buffer.slice(end + 1);
          if (!message) return this.end("the host sent a line that is no message");
          this.takePlain(message);
        }
      }
    }

    refuse(reason) {
      this.sendPlain({ m: "refuse", reason });
      this.end(reason);
    }

    takePlain(message) {
      if (message.m === "refuse" || message.m === "failure")
        return this.end(message.reason || "the host refused", message.m === "refuse" && message.busy === true
          ? "busy" : "over");
      if (this.stage === "hello" && message.m === "hello") {
        if (message.role !== "host") return this.refuse("both games are joining");
        this.hostNonce = fromHex(message.nonce);
        this.nonce = sodium.randombytes_buf(16);
        if (!this.hostNonce || this.hostNonce.length !== 16) return this.refuse("a hello without its nonce");
        // The page comes from this very host: its version is the host's own.
        this.sendPlain({ m: "hello", protocol: PROTOCOL, role: "joiner", version: message.version,
                         core: this.core, nonce: toHex(this.nonce) });
        this.sid = concat(this.hostNonce, this.nonce);
        this.scalar = sodium.crypto_core_ristretto255_scalar_random();
        this.share = shareOf(this.scalar, this.secret, CHANNEL, this.sid);
        this.sendPlain({ m: "offer", purpose: this.seat ? "resume" : "pair", match: this.seat ? this.seat.match : "",
                         share: toHex(this.share) });
        this.stage = "answer";
        return;
      }
      if (this.stage === "answer" && message.m === "answer") {
        const theirs = fromHex(message.share);
        const k = scalarMultVfy(this.scalar, theirs);
        if (!k) return this.refuse("the host's key share is no valid point");
        const isk = iskOf(k, this.sid, this.share, AD_JOINER, theirs, AD_HOST);
        const [hostToJoiner, joinerToHost, matchKey] = linkKeys(isk);
        if (!sameTag(fromHex(message.confirm), responderTag(isk, this.sid, theirs)))
          return this.refuse(this.seat ? "the other game does not hold this match's key" : "wrong pairing code");
        const header = fromHex(message.stream);
        if (!header || header.length !== sodium.crypto_secretstream_xchacha20poly1305_HEADERBYTES)
          return this.refuse("the host's stream has no header");
        const push = sodium.crypto_secretstream_xchacha20poly1305_init_push(joinerToHost);
        this.sendPlain({ m: "confirm", confirm: toHex(initiatorTag(isk, this.sid, this.share)),
                         stream: toHex(push.header) });
        this.sealer = push.state;
        this.opener = sodium.crypto_secretstream_xchacha20poly1305_init_pull(header, hostToJoiner);
        this.stage = "paired";
        // A pairing's key is the new match's; a resume proved the one it had.
        if (!this.seat) this.matchKey = matchKey;
        this.heard();
        this.pinger = setInterval(() => this.send({ m: "ping" }), PING_EVERY_MS);
        this.events.paired();
        return;
      }
      this.refuse(`a ${message.m} out of its order`);
    }

    // A start promises the inputs up to its head: they follow it, nothing
    // else before them, each within the silence a link allows (pings keep
    // the link, not the promise), as the desktop joiner holds a host to.
    promise(count) {
      this.promised = Math.max(0, count);
      this.promiseWaits();
    }

    // False once the promise is broken by `message`, and the link with it.
    keepsPromise(message) {
      if (this.promised === 0) return true;
      if (message.m !== "input") {
        this.promiseBroken();
        return false;
      }
      --this.promised;
      this.promiseWaits();
      return true;
    }

    promiseWaits() {
      clearTimeout(this.promiseDeadline);
      this.promiseDeadline = this.promised > 0 ? setTimeout(() => this.promiseBroken(), LOST_AFTER_MS) : null;
    }

    // The host hears why; the match ends here, its seat with it.
    promiseBroken() {
      if (this.ended) return;
      this.promised = 0;
      this.fail(PROMISE_BROKEN);
      this.events.ended(PROMISE_BROKEN, "over");
    }

    takeSealed(message) {
      if (message.m === "bye") return this.end("the host left the match", "over");
      if (message.m === "failure") return this.end(message.reason || "the host ended the link");
      if (message.m !== "ping") this.events.message(message);
    }
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} did not load`));
      document.head.appendChild(script);
    });
  }

  // libsodium, once, for the pairing and for the tests of it.
  let sodiumReady = null;
  function loadSodium() {
    if (!sodiumReady)
      sodiumReady = loadScript("sodium/libsodium-sumo.js")
        .then(() => loadScript("sodium/libsodium-wrappers.js"))
        .then(() => window.sodium.ready)
        .then(() => {
          sodium = window.sodium;
          return sodium;
        });
    return sodiumReady;
  }

  // The seat this tab holds, kept across a reload in the tab's own storage
  // (gone when the tab closes), never anywhere else and never logged: the
  // match's name and its key, as hexadecimal digits. A plain-http page on
  // the local network has no WebCrypto to wrap it with.
  function rememberedSeat() {
    try {
      const kept = JSON.parse(sessionStorage.getItem(SEAT_STORE));
      const named = kept && typeof kept.match === "string" && /^[0-9a-f]{32}$/.test(kept.match);
      const key = named ? fromHex(kept.key) : null;
      return key && key.length === 32 ? { match: kept.match, key } : null;
    } catch (error) {
      return null;
    }
  }
  function rememberSeat(match, key) {
    try {
      sessionStorage.setItem(SEAT_STORE, JSON.stringify({ match, key: toHex(key) }));
    } catch (error) {
      // No storage: a reload pairs anew.
    }
  }
  function forgetSeat() {
    try {
      sessionStorage.removeItem(SEAT_STORE);
    } catch (error) {
      // Nothing was kept.
    }
  }

  const match = () => window.zwackPage && window.zwackPage.net;
  const linkUrl = () => (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/link";
  // Taking the seat again: the next try's timer, and when to give up.
  const comeBack = { timer: null, until: 0 };
  let say = () => {};

  function stopComingBack() {
    clearTimeout(comeBack.timer);
    comeBack.timer = null;
    comeBack.until = 0;
  }

  // The match is over here: the seat goes with it.
  function seatGone() {
    stopComingBack();
    forgetSeat();
    lockCodeBox(false);
  }

  // The code pairs once: while a link holds the seat, or tries to take it
  // again, Join would give the match up for a code already spent.
  function lockCodeBox(locked) {
    for (const id of ["join-code", "join-button"]) {
      const element = document.getElementById(id);
      if (element) element.disabled = locked;
    }
  }

  // One link, pairing with `code` or, given `seat`, taking it again.
  function connect(core, code, seat) {
    if (page.joiner && !page.joiner.ended) page.joiner.close();
    const net = match();
    lockCodeBox(true);
    // The link's own events: a link given up for another says nothing more.
    const link = new Joiner(linkUrl(), code, core, {
      paired: () => {
        if (!seat) say("Paired. You play red.");
        // After a reload the page's game has nothing yet and asks for it all.
        link.send({ m: "join", match: seat ? seat.match : "", next: seat && net.on ? net.inputs() : 0,
                    computer: window.zwackPage.computerPlaysRed() });
      },
      message: (message) => {
        page.received.push(message);
        if (message.m === "start") started(link, seat, message);
        else if (link.keepsPromise(message)) net.message(message);
      },
      ended: (words, how) => {
        if (link !== page.joiner) return;
        const told = words.charAt(0).toUpperCase() + words.slice(1);
        const held = seat !== null || net.on;
        if (held && (how === "lost" || how === "busy") && rememberedSeat()) {
          net.paused();
          say(`${told}: taking the seat again...`);
          return comeBackSoon(core);
        }
        if (held) {
          seatGone();
          net.lost(words);
        }
        lockCodeBox(false);
        say(told + ".");
      },
    }, seat);
    page.joiner = link;
  }

  function started(link, seat, start) {
    const net = match();
    if (typeof start.match !== "string" || !/^[0-9a-f]{32}$/.test(start.match)) {
      link.fail("a start without the match's name");
      return link.events.ended("the host started no match", "over");
    }
    // What follows must be the inputs up to the head (left out: none).
    const from = Number.isSafeInteger(start.from) ? start.from : 0;
    link.promise((Number.isSafeInteger(start.head) ? start.head : from) - from);
    if (!seat) {
      say(`Paired. You play red in match ${start.match}.`);
      // Kept once the match is this tab's: starting leaves any match before.
      net.start(link, start);
      if (link.matchKey) rememberSeat(start.match, link.matchKey);
      return;
    }
    // A page still holding the match goes on from what it has; a page
    // reloaded has nothing, and catches up from the first input.
    const have = net.on ? net.inputs() : 0;
    if (start.match !== seat.match || start.from !== have) {
      link.fail("the host resumes another match");
      return link.events.ended("the host resumes another match", "over");
    }
    stopComingBack();
    say(`Back in match ${start.match}. You play red.`);
    if (net.on) net.resumed(link);
    else net.start(link, start);
  }

  function comeBackSoon(core) {
    if (comeBack.until === 0) comeBack.until = Date.now() + COME_BACK_WITHIN_MS;
    if (comeBack.timer !== null) return;
    comeBack.timer = setTimeout(() => {
      comeBack.timer = null;
      const seat = rememberedSeat();
      if (!seat) return;
      if (Date.now() > comeBack.until) {
        seatGone();
        match().lost("the host did not take the seat back");
        say(`The host did not take the seat back in ${COME_BACK_WITHIN_MS / 60000} minutes:`
          + " the game goes on at this keyboard.");
        return;
      }
      connect(core, "", seat);
    }, RETRY_EVERY_MS);
  }

  // libsodium, the core's fingerprint and the page's own game, all loaded.
  const whenReady = () => Promise.all([loadSodium(), page.core(), window.zwackPage.started]).then(([, core]) => core);

  // The seat kept from before a reload, taken again at once.
  function takeSeatAgain() {
    const seat = rememberedSeat();
    if (!seat) return;
    const refusal = window.zwackPage.computerJoinRefusal();
    if (refusal) {
      forgetSeat();
      return say(refusal);
    }
    say(`Taking the seat again in match ${seat.match}...`);
    comeBack.until = Date.now() + COME_BACK_WITHIN_MS;
    whenReady().then((core) => connect(core, "", seat), (error) => say(String(error.message || error)));
  }

  // The box that asks for the code, below the game's window.
  function showJoinBox() {
    const box = document.createElement("form");
    box.id = "join-box";
    box.style.cssText = "width:800px;margin:8px auto;background:#efefef;box-shadow:0 0 0 1px #404040;" +
      "padding:8px;box-sizing:border-box;font-size:12px";
    box.innerHTML = '<label for="join-code">Join the match on this host: pairing code </label>' +
      '<input id="join-code" inputmode="numeric" autocomplete="off" maxlength="7" size="8"> ' +
      '<button id="join-button" type="submit">Join</button> <span id="join-status" role="status"></span>';
    document.body.appendChild(box);
    const status = box.querySelector("#join-status");
    say = (words) => { status.textContent = words; };
    // Quit, a match stopped or given up: nothing to take again.
    match().over = seatGone;
    box.addEventListener("submit", (event) => {
      event.preventDefault();
      const code = box.querySelector("#join-code").value.replace(/\s/g, "");
      if (!/^[0-9]{6}$/.test(code)) return say("The pairing code is six digits.");
      const refusal = window.zwackPage.computerJoinRefusal();
      if (refusal) return say(refusal);
      // Pairing anew: the seat held before is given up.
      seatGone();
      if (page.joiner && !page.joiner.ended) page.joiner.close();
      say("Pairing...");
      whenReady().then((core) => connect(core, code, null), (error) => say(String(error.message || error)));
    });
  }

  // The core's fingerprint, which the host checks in our hello.
  let coreFingerprint = null;
  function core() {
    if (!coreFingerprint)
      coreFingerprint = createZwackPliff({}).then((module) => module.core_fingerprint());
    return coreFingerprint;
  }

  const page = {
    joiner: null,
    received: [],
    core,
    loadSodium,
    cpace: { prependLen, lvCat, generatorString, calculateGenerator, scalarMultVfy, shareOf, iskOf, macKey,
             initiatorTag, responderTag, linkKeys, toHex, fromHex, CPACE_DSI },
  };
  window.zwackJoin = page;
  // A page left (even into the browser's back-forward cache) drops its
  // link without a bye: the host waits, and the page reloaded, or shown
  // again from that cache, takes its seat again.
  window.addEventListener("pagehide", () => {
    clearTimeout(comeBack.timer);
    comeBack.timer = null;
    if (page.joiner) page.joiner.close();
  });
  window.addEventListener("pageshow", (event) => {
    if (!event.persisted || !rememberedSeat()) return;
    const net = match();
    if (net && net.on) net.paused();
    takeSeatAgain();
  });

  // Only a hosting game serves hosting.json; a static copy of the page plays alone.
  if (location.protocol === "http:" || location.protocol === "https:")
    fetch("hosting.json", { cache: "no-store" })
      .then((answer) => (answer.ok ? answer.json() : null))
      .then((hosting) => {
        if (!hosting || !hosting.link) return;
        showJoinBox();
        takeSeatAgain();
      })
      .catch(() => {});
})();
