// The game's window in a web page: the core (zwack_core.js, WebAssembly)
// calls the window operations below through Module.page, and the page
// hands the player's moves back to it. The playfield is 800 x 600 pixels,
// 15 twips a pixel, as on the desktop.
"use strict";

(() => {
  const twipsPerPixel = 15;
  // The nearest whole pixel, as the desktop window places sprites and boxes.
  const toPixel = (twips) => Math.floor(twips / twipsPerPixel + 0.5);
  const rgb = (r, g, b) => `rgb(${r}, ${g}, ${b})`;
  const skyColour = rgb(0, 255, 255);
  // The desktop style's window colour, as its window paints it.
  const systemColour = "#efefef";

  // What the core's waiting() says; see game/game.h.
  const Waiting = { move: 0, step: 1, box: 2, ended: 3 };
  const stepMilliseconds = 4; // 250 steps a second

  const page = {
    core: null,
    ready: false,
    layout: null,
    elements: [],      // by control id
    texts: [],         // by control id, as the game last set them
    controls: {},      // control id by name
    frames: 0,         // animation frames drawn: none while nothing moves
    ended: false,
  };
  window.zwackPage = page;

  const client = document.getElementById("client");
  const surface = document.getElementById("surface");
  let paint = surface.getContext("2d", { alpha: false });
  let persistent = true;
  let ratio = 1;

  // The surface's picture at the screen's pixel ratio, so that it is sharp
  // on high-DPI screens; a page moved to a screen of another ratio keeps
  // what was drawn, scaled.
  function matchPixelRatio() {
    const wanted = window.devicePixelRatio || 1;
    if (wanted === ratio && surface.width === Math.round(800 * ratio)) return;
    const old = document.createElement("canvas");
    old.width = surface.width;
    old.height = surface.height;
    old.getContext("2d").drawImage(surface, 0, 0);
    ratio = wanted;
    surface.width = Math.round(800 * ratio);
    surface.height = Math.round(600 * ratio);
    paint = surface.getContext("2d", { alpha: false });
    paint.imageSmoothingEnabled = false;
    paint.drawImage(old, 0, 0, surface.width, surface.height);
  }

  function clearPicture() {
    matchPixelRatio();
    paint.fillStyle = skyColour;
    paint.fillRect(0, 0, surface.width, surface.height);
  }

  // --- The window the core draws on ---------------------------------------

  const windowOperations = {
    set_persistent_drawing(on) { persistent = on; },
    clear_surface() {
      if (persistent) clearPicture();
    },
    fill_box(x1, y1, x2, y2, r, g, b) {
      if (!persistent) return;
      matchPixelRatio();
      // Both corners' pixels included.
      const left = Math.min(toPixel(x1), toPixel(x2));
      const top = Math.min(toPixel(y1), toPixel(y2));
      const right = Math.max(toPixel(x1), toPixel(x2)) + 1;
      const bottom = Math.max(toPixel(y1), toPixel(y2)) + 1;
      paint.fillStyle = rgb(r, g, b);
      const [dl, dt, dr, db] = [left, top, right, bottom].map((v) => Math.round(v * ratio));
      paint.fillRect(dl, dt, dr - dl, db - dt);
    },
    fill_disc(x, y, radius, r, g, b) {
      if (!persistent) return;
      matchPixelRatio();
      // Aliased, as the desktop paints it: every device pixel whose centre
      // lies within the disc and its one-pixel outline.
      const cx = (toPixel(x) + 0.5) * ratio;
      const cy = (toPixel(y) + 0.5) * ratio;
      const reach = (radius / twipsPerPixel + 0.5) * ratio;
      paint.fillStyle = rgb(r, g, b);
      for (let row = Math.floor(cy - reach); row <= Math.ceil(cy + reach); ++row) {
        const dy = row + 0.5 - cy;
        if (Math.abs(dy) > reach) continue;
        const half = Math.sqrt(reach * reach - dy * dy);
        const first = Math.ceil(cx - half - 0.5);
        const last = Math.floor(cx + half - 0.5);
        if (last >= first) paint.fillRect(first, row, last - first + 1, 1);
      }
    },
    set_visible(control, shown) { page.elements[control].style.visibility = shown ? "" : "hidden"; },
    move(control, x, y) {
      const element = page.elements[control];
      element.style.left = `${toPixel(x)}px`;
      element.style.top = `${toPixel(y)}px`;
    },
    set_text(control, text) { showText(control, text); },
    set_enabled(control, enabled) {
      const element = page.elements[control];
      if ("disabled" in element) element.disabled = !enabled || netLocked(control);
    },
    set_focus(control) { page.elements[control].focus(); },
    show_message(kind, text, title) {
      openMessage(text, title || "Zwack Pliff");
      if (demo && kind !== creditsKind) closeMessageLater();
      replayMessageShown(kind);
      return true;
    },
    end_program() { page.ended = true; },
    turn_began(side) { computerTurnBegan(side); },
    replay_ended() { replayEnded(); },
    net_propose(seen, kind, angle, velocity) { netSend({ m: "propose", seen, input: kind === 0
      ? { event: "shot", side: "red", angle, velocity } : { event: "new" } }); },
    net_digest(n, digest) { netSend({ m: "digest", n, digest }); },
    net_box_closed(n) { netSend({ m: "closed", n }); },
    net_stopped(outOfStep, shot, reason) { netStopped(outOfStep, shot, reason); },
  };

  function showText(control, text) {
    const element = page.elements[control];
    if (element.tagName === "INPUT") element.value = text;
    else (element.textTarget || element).textContent = text + (panelOfComputer(control) ? captionMark : "")
      + replayCaptionMark(control);
    page.texts[control] = text;
  }

  // --- The controls, built from the core's layout --------------------------

  // A sprite's picture with its one see-through colour keyed out.
  function keyedPicture(name, [kr, kg, kb], width, height) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const picture = new Image();
    picture.onload = () => {
      const context = canvas.getContext("2d");
      context.drawImage(picture, 0, 0);
      const pixels = context.getImageData(0, 0, width, height);
      const data = pixels.data;
      for (let n = 0; n < data.length; n += 4)
        if (data[n] === kr && data[n + 1] === kg && data[n + 2] === kb) data[n + 3] = 0;
      context.putImageData(pixels, 0, 0);
    };
    picture.src = `pictures/${name}.png`;
    return canvas;
  }

  function backColour(back) {
    return { system: systemColour, white: "#fff", sky: skyColour, none: "transparent" }[back];
  }

  function fontOf(font) {
    const family = font.face === "comic" ? '"Comic Neue", "Comic Sans MS", cursive'
                                         : '"Liberation Sans", Arial, sans-serif';
    return `${font.bold ? "bold " : ""}${font.size}px ${family}`;
  }

  // The desktop style's push button: an outline a shade darker than the
  // window behind it, over a field that pales towards its top.
  function styleButton(element, back) {
    const behind = { system: [239, 239, 239], white: [255, 255, 255], sky: [0, 255, 255], none: [239, 239, 239] }[back];
    element.style.borderColor = rgb(...behind.map((v) => Math.floor(v / 1.4)));
    element.style.background = "linear-gradient(#fefefe, #ededed)";
  }

  function makeControl(c) {
    let element;
    switch (c.kind) {
    case "panel":
      element = document.createElement("div");
      element.className = "control panel";
      element.appendChild(document.createElement("div")).className = "frame";
      element.textTarget = document.createElement("span");
      element.textTarget.className = "caption";
      element.appendChild(element.textTarget);
      break;
    case "text_box":
      element = document.createElement("input");
      element.type = "text";
      element.className = "control";
      element.spellcheck = false;
      element.autocomplete = "off";
      break;
    case "button":
      element = document.createElement("button");
      element.className = "control";
      break;
    case "label":
      element = document.createElement("div");
      element.className = "control label";
      break;
    case "picture":
      element = keyedPicture(c.picture, c.transparent, Math.round(c.box[2] / twipsPerPixel), Math.round(c.box[3] / twipsPerPixel));
      element.className = "control picture";
      break;
    case "ball":
      element = document.createElement("div");
      element.className = "control ball";
      element.style.background = rgb(64, 64, 64);
      element.style.border = `1px solid ${rgb(192, 192, 192)}`;
      break;
    }
    element.id = `control-${c.name}`;
    element.dataset.control = c.name;
    element.style.width = `${toPixel(c.box[2])}px`;
    element.style.height = `${toPixel(c.box[3])}px`;
    element.style.font = fontOf(c.font);
    element.style.textDecoration = c.font.underline ? "underline" : "";
    // A text box shows its own white field whatever the window behind it, as
    // the desktop's boxes do.
    if (c.kind === "text_box") element.style.background = "#fff";
    else if (c.kind === "button") styleButton(element, c.back);
    else if (c.kind !== "ball") element.style.background = backColour(c.back);
    if (c.centred) element.classList.add("centred");
    if (c.bordered) element.classList.add("bordered");
    // Boxes and buttons outside the Tab order take no focus from Tab.
    if (c.kind === "text_box" || c.kind === "button") element.tabIndex = -1;
    return element;
  }

  // Every control where the window opens with it: places, texts, looks.
  function resetControls() {
    for (const c of page.layout.controls) {
      const element = page.elements[c.id];
      element.style.left = `${toPixel(c.box[0])}px`;
      element.style.top = `${toPixel(c.box[1])}px`;
      element.style.visibility = c.shown ? "" : "hidden";
      if (c.kind !== "picture" && c.kind !== "ball") showText(c.id, c.text);
      if ("disabled" in element) element.disabled = false;
    }
    persistent = true;
    clearPicture();
  }

  function buildControls() {
    for (const c of page.layout.controls) {
      page.elements[c.id] = makeControl(c);
      page.controls[c.name] = c.id;
    }
    for (const c of page.layout.controls)
      (c.panel === null ? client : page.elements[c.panel]).appendChild(page.elements[c.id]);
    page.layout.stacking.forEach((id, n) => { page.elements[id].style.zIndex = String(n + 1); });
    page.layout.focus.forEach((id, n) => { page.elements[id].tabIndex = n + 1; });
    resetControls();
    document.fonts.ready.then(indentFramedLabels);
  }

  // A framed label's text stands in from the frame, on the edges it is
  // aligned to, by half the width of an "x" in its face, as the desktop's
  // labels do.
  function indentFramedLabels() {
    const measure = document.createElement("canvas").getContext("2d");
    for (const c of page.layout.controls) {
      if (c.kind !== "label" || !c.bordered) continue;
      measure.font = fontOf(c.font);
      const indent = `${Math.floor(Math.round(measure.measureText("x").width) / 2)}px`;
      const element = page.elements[c.id];
      element.style.paddingTop = indent;
      if (!c.centred) element.style.paddingLeft = indent;
    }
  }

  // --- Driving the core ----------------------------------------------------

  let stepsStartedAt = null; // when the running shot's steps began
  let stepsTaken = 0;
  let frameRequested = false;

  // After anything that may have fired a shot or closed a box: the first
  // step at once, the rest on animation frames, and none between shots.
  function follow() {
    if (page.ended) {
      returnToTitle();
      return;
    }
    if (page.core.waiting() !== Waiting.step) {
      stepsStartedAt = null;
      // A network match's next input may start the next flight.
      if (!netPump()) return;
    }
    if (stepsStartedAt === null) {
      stepsStartedAt = performance.now();
      stepsTaken = 1;
      if (!replayNewInFlight()) page.core.step();
      if (page.ended) { returnToTitle(); return; }
    }
    if (!frameRequested && page.core.waiting() === Waiting.step) {
      frameRequested = true;
      requestAnimationFrame(onFrame);
    }
  }

  function onFrame(now) {
    frameRequested = false;
    ++page.frames;
    if (stepsStartedAt === null) return;
    // Every step due by now, as the desktop's 4 ms timer would have taken.
    const due = 1 + Math.floor((now - stepsStartedAt) / stepMilliseconds);
    while (stepsTaken < due && page.core.waiting() === Waiting.step && !page.ended) {
      if (!replayNewInFlight()) page.core.step();
      ++stepsTaken;
    }
    follow();
  }

  function play(action) {
    if (!page.ready || page.ended) return;
    action();
    follow();
  }

  // Quit: a page cannot close itself, so it opens as the window opens.
  function returnToTitle() {
    netLeave();
    closeMessageBox();
    page.ended = false;
    stepsStartedAt = null;
    page.core.open_session();
    replayDropped();
    resetControls();
    setUpComputer();
  }

  const boxes = [
    { side: 0, angle: "gangle", velocity: "gvelocity", fire: "Command1", score: "scor1" },
    { side: 1, angle: "rangle", velocity: "rvelocity", fire: "Command2", score: "scor2" },
  ];

  function fire(side) {
    const own = boxes[side];
    const angle = page.elements[page.controls[own.angle]].value;
    const velocity = page.elements[page.controls[own.velocity]].value;
    if (netFires(side, angle, velocity)) return;
    if (page.core.apply_shot(side, angle, velocity) !== appliedDone) return;
    ++page.shots;
    const round = page.core.round_number();
    if (round !== roundOfShots) {
      roundOfShots = round;
      shotsInRound = 0;
    }
    ++shotsInRound;
  }

  // A person's Enter or click: not on the boxes the computer plays.
  function personFires(side) {
    if (!plays(side)) play(() => fire(side));
  }

  // --- The computer at the keyboard ---------------------------------------
  // ?computer=red|green|both&skill=N: the computer plays those sides at a
  // person's pace, typing into its own boxes and pressing Enter. Playing
  // both it is the demo: it starts itself, closes its rounds' boxes, and
  // gives up with New a round nobody hits.

  const query = new URLSearchParams(window.location.search);
  const computerSides = { green: [0], red: [1], both: [0, 1] }[query.get("computer")] || [];
  const computerSkill = Number.parseInt(query.get("skill") || "3", 10) || 3;
  const demo = computerSides.length === 2;
  const captionMark = " (COMPUTER)";
  const creditsKind = 2;
  const appliedDone = 0;
  // In milliseconds, shortest and longest, as a person takes.
  const pace = {
    thinkFresh: [800, 2500], thinkAgain: [600, 1800], keyGap: [80, 220], betweenBoxes: [250, 600],
    holdPoll: 100, reaction: 350, demoStart: 2000, messageTime: 2000,
  };
  const shotsBeforeNewGame = 30;
  let shotsInRound = 0;
  let roundOfShots = -1;
  page.shots = 0;

  const plays = (side) => computerSides.includes(side);
  const panelOfComputer = (control) => page.layout !== null
    && ((plays(0) && page.layout.controls[control].name === "gpanel")
        || (plays(1) && page.layout.controls[control].name === "rpanel"));
  const between = ([shortest, longest]) => shortest + Math.floor(Math.random() * (longest - shortest + 1));

  // A new turn or a new session drops whatever the computer had planned.
  let computerPlan = 0;
  let computerTimer = null;
  let thoughtRound = [-1, -1];

  function setUpComputer() {
    ++computerPlan;
    clearTimeout(computerTimer);
    thoughtRound = [-1, -1];
    if (computerSides.length === 0) return;
    const seed = Math.floor(Math.random() * 2 ** 32);
    for (const side of computerSides) {
      page.core.play_computer(side, computerSkill, (seed + side) >>> 0);
      for (const name of [boxes[side].angle, boxes[side].velocity])
        page.elements[page.controls[name]].readOnly = true;
    }
    if (demo) {
      const plan = computerPlan;
      setTimeout(() => {
        if (plan === computerPlan && page.core.round_number() === 0 && isFree()) play(() => page.core.title_key());
      }, pace.demoStart);
    }
  }

  // Nothing holds a move: no box, no menu, no shot running.
  const isFree = () => shade.hidden && gameMenu.hidden && page.core.waiting() === Waiting.move;

  function computerTurnBegan(side) {
    ++computerPlan;
    clearTimeout(computerTimer);
    if (!plays(side)) return;
    const plan = computerPlan;
    // Told from inside the game: the turn is taken up afterwards.
    computerTimer = setTimeout(() => computerTurn(side, plan), 0);
  }

  function computerTurn(side, plan) {
    const stillOn = () => plan === computerPlan && !page.ended && page.core.turn() === side;
    const wait = (milliseconds, next) => {
      computerTimer = setTimeout(() => { if (stillOn()) next(); }, milliseconds);
    };
    // A box or a menu holds its move until it closes, and a person's
    // moment to react after that.
    const whenFree = (next) => {
      if (isFree()) { next(); return; }
      const poll = () => (isFree() ? wait(pace.reaction, next) : wait(pace.holdPoll, poll));
      wait(pace.holdPoll, poll);
    };
    const typeInto = (name, text, done) => {
      const id = page.controls[name];
      const box = page.elements[id];
      box.value = "";
      page.core.box_typed(id, "");
      let typed = 0;
      const next = () => {
        if (typed === text.length) { done(); return; }
        box.value += text[typed++];
        page.core.box_typed(id, box.value);
        wait(between(pace.keyGap), next);
      };
      wait(between(pace.keyGap), next);
    };
    if (demo && roundOfShots === page.core.round_number() && shotsInRound >= shotsBeforeNewGame) {
      whenFree(() => play(() => page.core.new_game()));
      return;
    }
    const round = page.core.round_number();
    const fresh = thoughtRound[side] !== round;
    thoughtRound[side] = round;
    wait(between(fresh ? pace.thinkFresh : pace.thinkAgain), () => whenFree(() => {
      const choice = page.core.computer_choice(side);
      const own = boxes[side];
      typeInto(own.angle, choice.angle, () => wait(between(pace.betweenBoxes), () =>
        typeInto(own.velocity, choice.velocity, () => wait(between(pace.keyGap), () =>
          whenFree(() => play(() => fire(side)))))));
    }));
  }

  let messageShown = 0;
  function closeMessageLater() {
    const shown = ++messageShown;
    setTimeout(() => { if (shown === messageShown) okButton.click(); }, pace.messageTime);
  }

  // --- Message boxes -------------------------------------------------------

  const shade = document.getElementById("message-shade");
  const okButton = document.getElementById("message-ok");
  let focusBeforeBox = null;

  function openMessage(text, title) {
    ++messageShown;
    document.getElementById("message-title").textContent = title;
    document.getElementById("message-text").textContent = text;
    focusBeforeBox = document.activeElement;
    shade.hidden = false;
    okButton.focus();
  }

  function closeMessageBox() {
    if (shade.hidden) return false;
    shade.hidden = true;
    if (focusBeforeBox && focusBeforeBox.focus) focusBeforeBox.focus();
    return true;
  }

  okButton.addEventListener("click", () => {
    if (closeMessageBox()) play(() => page.core.close_message());
  });
  shade.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === "Escape" || event.key === " ") {
      event.preventDefault();
      okButton.click();
    } else if (event.key === "Tab") {
      event.preventDefault();
    }
    event.stopPropagation();
  });

  // --- The menu ------------------------------------------------------------

  const menuButton = document.getElementById("menu-game");
  const gameMenu = document.getElementById("game-menu");
  function showMenu(open) {
    gameMenu.hidden = !open;
    menuButton.setAttribute("aria-expanded", open ? "true" : "false");
    if (open) document.getElementById("menu-new").focus();
  }
  menuButton.addEventListener("click", () => showMenu(gameMenu.hidden));
  gameMenu.addEventListener("keydown", (event) => {
    if (event.key === "Escape") { showMenu(false); event.stopPropagation(); }
  });
  document.addEventListener("mousedown", (event) => {
    if (!gameMenu.hidden && !gameMenu.contains(event.target) && event.target !== menuButton) showMenu(false);
  });
  document.getElementById("menu-new").addEventListener("click", () => {
    showMenu(false);
    if (shade.hidden) play(() => (net.playing() ? page.core.net_new() : page.core.new_game()));
  });
  document.getElementById("menu-quit").addEventListener("click", () => {
    showMenu(false);
    if (shade.hidden) play(() => page.core.quit());
  });
  document.getElementById("menu-credits").addEventListener("click", () => {
    if (shade.hidden) play(() => page.core.show_credits());
  });
  document.addEventListener("keydown", (event) => {
    if (event.key === "F10") {
      event.preventDefault();
      showMenu(true);
    }
  });

  // --- The player's events on the controls ---------------------------------

  function connectControls() {
    for (const own of boxes) {
      for (const name of [own.angle, own.velocity]) {
        const id = page.controls[name];
        const box = page.elements[id];
        box.addEventListener("input", () => page.core.box_typed(id, box.value));
        box.addEventListener("keydown", (event) => {
          if (event.key !== "Enter" || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
          // Enter has no other use in a box.
          event.preventDefault();
          event.stopPropagation();
          personFires(own.side);
        });
      }
      page.elements[page.controls[own.fire]].addEventListener("click", () => personFires(own.side));
      const score = page.elements[page.controls[own.score]];
      score.addEventListener("input", () => play(() => page.core.type_score(own.side, score.value)));
    }
    for (const name of ["intro1", "intro2"])
      page.elements[page.controls[name]].addEventListener("click", () => play(() => page.core.title_click()));
    // A key that types a character, and reaches the window itself rather
    // than a box: only the title screen listens to it.
    document.addEventListener("keydown", (event) => {
      if (!shade.hidden || !gameMenu.hidden) return;
      if (event.key === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        moveFocus(event.shiftKey ? -1 : 1);
        return;
      }
      if (event.key.length !== 1 && event.key !== "Enter") return;
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      const target = event.target;
      if (target && (target.tagName === "INPUT" || target.classList.contains("control")
                     || document.getElementById("menu-bar").contains(target))) return;
      // The key is the window's: it must not go on into the box the round
      // hands the focus to.
      event.preventDefault();
      play(() => page.core.title_key());
    });
    // The menu bar takes no focus from a click, as on the desktop: the keys
    // stay where they were.
    for (const button of document.querySelectorAll("#menu-bar button"))
      button.addEventListener("mousedown", (event) => event.preventDefault());
  }

  // Tab and Shift+Tab go round the window's controls in its Tab order,
  // past those hidden or disabled, and never leave the window.
  function moveFocus(direction) {
    const order = page.layout.focus.map((id) => page.elements[id]);
    const takesFocus = (element) => !element.disabled && getComputedStyle(element).visibility === "visible";
    const at = order.indexOf(document.activeElement);
    const start = at >= 0 ? at : direction > 0 ? order.length - 1 : 0;
    for (let n = 1; n <= order.length; ++n) {
      const next = order[(start + direction * n + order.length) % order.length];
      if (takesFocus(next)) {
        next.focus();
        if (next.tagName === "INPUT") next.select();
        return;
      }
    }
  }

  // --- A recorded match played back ---------------------------------------
  // ?replay: the player chooses a match file (or ?replay=PATH names one on
  // the page's server); the page plays it back at the game's own pace as
  // the desktop's --replay does, checking every event and digest, or with
  // &verify (or the Verify button) checks it at full speed and prints the
  // one line --replay --verify prints.

  const replayPace = {
    titleKey: 1000, betweenEvents: 700, keyGap: 120, betweenBoxes: 400, roundMessage: 1500,
    holdPoll: 100, endPoll: 4,
  };
  const replayMark = " (REPLAY)";
  const replayEndText = "The recorded match has ended. The players may play on from here.";
  const applicationName = "Zwack Pliff";
  // The bounds the desktop reads a match file within (record/match_file.h).
  const maxFileBytes = 64 * 1024 * 1024;
  const maxLineBytes = 512 * 1024;
  const maxBoxText = 32767;
  const maxFlightStep = 1000000;
  const roundDrawCount = 35;
  const replay = {
    playing: false, timer: null, endTimer: null, file: "", line: "",
    shot: null, typingVelocity: false, typed: 0, verified: 0,
  };
  page.replay = replay;

  const replayCaptionMark = (control) => replay.playing && page.layout !== null
    && ["gpanel", "rpanel"].includes(page.layout.controls[control].name) ? replayMark : "";

  // A file name as the desktop quotes it in its lines.
  function quoted(text) {
    const hex = (value, digits) => value.toString(16).padStart(digits, "0");
    let out = "";
    for (const character of text) {
      const c = character.codePointAt(0);
      if (c < 0x20 || c === 0x7f) out += `\\x${hex(c, 2)}`;
      else if ((c >= 0x80 && c <= 0x9f) || c === 0x2028 || c === 0x2029) out += `\\u${hex(c, 4)}`;
      else out += character;
    }
    return `'${out}'`;
  }

  const isHex = (value, digits) => typeof value === "string" && new RegExp(`^[0-9a-fA-F]{${digits}}$`).test(value);
  const sideOf = (value) => ({ green: 0, red: 1 })[value];
  const boxText = (value) => typeof value === "string" && value.length <= maxBoxText;
  const drawBits = new DataView(new ArrayBuffer(4));

  // One event line as the object the core takes, or why the game could not
  // have written it.
  function parseEventLine(object) {
    const kind = object.event;
    if (kind === "round") {
      const draws = Array.isArray(object.draws) ? object.draws : [];
      if (draws.length !== roundDrawCount) return { error: `a round needs ${roundDrawCount} draws` };
      for (let n = 0; n < draws.length; ++n) {
        let value = -1;
        if (isHex(draws[n], 8)) {
          drawBits.setUint32(0, Number.parseInt(draws[n], 16));
          value = drawBits.getFloat32(0);
        }
        if (!(value >= 0 && value < 1)) return { error: `draw ${n + 1} is not the bits of a value in [0, 1)` };
      }
      return { event: { event: kind, draws } };
    }
    if (kind === "shot") {
      const side = sideOf(object.side);
      if (side === undefined || !boxText(object.angle) || !boxText(object.velocity))
        return { error: "a shot needs a side (green or red) and its angle and velocity texts, each at most "
                 + `${maxBoxText} characters` };
      return { event: { event: kind, side, angle: object.angle, velocity: object.velocity } };
    }
    if (kind === "new") {
      if (!("flight_step" in object)) return { event: { event: kind, flight_step: -1 } };
      const step = typeof object.flight_step === "number" ? object.flight_step : -1;
      if (!(step >= 0 && step <= maxFlightStep && Math.floor(step) === step))
        return { error: `a flight step is a whole number from 0 to ${maxFlightStep}` };
      return { event: { event: kind, flight_step: step } };
    }
    if (kind === "score") {
      const side = sideOf(object.side);
      if (side === undefined || !boxText(object.text))
        return { error: `a score needs a side (green or red) and its box's text, at most ${maxBoxText} characters` };
      return { event: { event: kind, side, text: object.text } };
    }
    return { error: "no event the game writes (round, shot, new or score)" };
  }

  // The match in `text` into the core's record, as the desktop reads a
  // match file; or one line of why not, naming the line it fails on.
  function readRecord(text, bytes) {
    page.core.clear_record();
    replayDropped();
    if (bytes > maxFileBytes) return "larger than any match the game writes";
    if (text.length === 0) return "empty: no match header";
    const lines = text.split("\n");
    const cutOff = lines.pop() !== "" ? lines.length : -1;
    if (cutOff >= 0) lines.push(text.slice(text.lastIndexOf("\n") + 1));
    const encoder = new TextEncoder();
    const objectOf = (line) => {
      if (line.length > maxLineBytes / 3 && encoder.encode(line).length > maxLineBytes)
        return { error: "a line longer than the game writes" };
      let value;
      try {
        value = JSON.parse(line);
      } catch (error) {
        return { error: `not JSON (${error.message})` };
      }
      if (value === null || typeof value !== "object" || Array.isArray(value)) return { error: "not a JSON object" };
      return { value };
    };
    for (let n = 0; n < lines.length; ++n) {
      const number = n + 1;
      const line = lines[n];
      if (encoder.encode(line).length > maxLineBytes) return `line ${number}: longer than any line the game writes`;
      if (n === cutOff) return `line ${number}: cut off before its end`;
      const object = objectOf(line);
      if (object.error) return `line ${number}: ${object.error}`;
      if (n === 0) {
        const header = object.value;
        const format = typeof header.format === "number" ? header.format : -1;
        if (header.file !== "zwackpliff-match" || !(format >= 1 && format <= 1e9 && Math.floor(format) === format)
            || typeof header.game !== "string" || typeof header.core !== "string")
          return "line 1: not the header of a match file";
        if (format !== 1) return `a match file of format ${format}; this game reads format 1`;
        if (header.core !== page.fingerprint)
          return `recorded by a game core with fingerprint ${header.core} (version ${header.game}); `
            + `this game's core has fingerprint ${page.fingerprint}`;
        continue;
      }
      const parsed = parseEventLine(object.value);
      if (parsed.error) return `line ${number}: ${parsed.error}`;
      if (!isHex(object.value.digest, 16)) return `line ${number}: an event without its digest (16 hexadecimal digits)`;
      parsed.event.digest = object.value.digest;
      page.core.record_event(parsed.event);
    }
    return null;
  }

  function showReplayLine(line) {
    replay.line = line;
    document.getElementById("replay-line").textContent = line;
    console.log(line);
  }

  // The line --replay FILE --verify prints.
  function verifyRecord(file, text, bytes) {
    const prefix = `zwackpliff: ${quoted(file)}: `;
    const error = readRecord(text, bytes);
    if (error !== null) {
      showReplayLine(prefix + error);
    } else {
      const verdict = page.core.verify_record();
      showReplayLine(prefix + (verdict.difference_at >= 0
        ? `line ${verdict.difference_at + 2}: ${verdict.difference}`
        : `${page.core.record_size()} events replayed, every digest as recorded`));
    }
    ++replay.verified;
  }

  // The match played back in a window as it opens.
  function playRecord(file, text, bytes) {
    const error = readRecord(text, bytes);
    if (error !== null) {
      showReplayLine(`zwackpliff: ${quoted(file)}: ${error}`);
      return;
    }
    replay.file = file;
    returnToTitle();
    page.core.start_playback();
    replay.playing = true;
    markReplayCaptions();
    replaySchedule(replayPace.titleKey, replayFeed);
  }

  function markReplayCaptions() {
    for (const name of ["gpanel", "rpanel"]) {
      const id = page.controls[name];
      showText(id, page.texts[id]);
    }
  }

  // Quit, or another record read: what played stops without a line.
  function replayDropped() {
    clearTimeout(replay.timer);
    clearTimeout(replay.endTimer);
    replay.shot = null;
    if (!replay.playing) return;
    replay.playing = false;
    markReplayCaptions();
  }

  function replaySchedule(milliseconds, next) {
    clearTimeout(replay.timer);
    replay.timer = setTimeout(() => { if (replay.playing) next(); }, milliseconds);
  }

  // A box or a menu of the person's holds the next move.
  const replayHeld = () => !shade.hidden || !gameMenu.hidden;

  function replayFeed() {
    if (replayHeld()) { replaySchedule(replayPace.holdPoll, replayFeed); return; }
    const core = page.core;
    const next = core.replay_next();
    if (next >= core.record_size()) {
      if (core.replay_checked() < core.record_size())
        core.replay_stop_at(core.replay_checked(), "the game did not do what the record has next");
      else core.replay_finish();
      return;
    }
    const event = core.recorded_event(next);
    switch (event.event) {
    case "round":
      // Only the title screen begins a round by itself; the game's own
      // rounds (New, a win) take their draws as they begin.
      if (core.round_started()) { core.replay_stop_at(next, "a round begun with nothing that begins one"); return; }
      play(() => core.title_key());
      break;
    case "shot":
      if (!core.round_started() || event.side !== core.turn()) {
        core.replay_stop_at(next, "a shot for the side not on turn");
        return;
      }
      replay.shot = event;
      replay.typingVelocity = false;
      replay.typed = 0;
      replayTypeKey();
      return;
    case "new":
      if (event.flight_step >= 0) {
        core.replay_stop_at(next, "a New during a flight, with no flight at that step");
        return;
      }
      core.replay_advance();
      play(() => core.replay_take_new());
      break;
    case "score": {
      const id = page.controls[boxes[event.side].score];
      page.elements[id].value = event.text;
      core.replay_advance();
      play(() => core.type_score(event.side, event.text));
      break;
    }
    }
    replayAfter();
  }

  // Each key shows all typed so far, the first replacing what the box held.
  function replayTypeKey() {
    if (replayHeld()) { replaySchedule(replayPace.holdPoll, replayTypeKey); return; }
    const shot = replay.shot;
    const own = boxes[shot.side];
    const id = page.controls[replay.typingVelocity ? own.velocity : own.angle];
    const box = page.elements[id];
    const text = replay.typingVelocity ? shot.velocity : shot.angle;
    if (replay.typed === 0) box.focus();
    replay.typed = Math.min(replay.typed + 1, text.length);
    box.value = text.slice(0, replay.typed);
    page.core.box_typed(id, box.value);
    if (replay.typed < text.length) { replaySchedule(replayPace.keyGap, replayTypeKey); return; }
    replay.typed = 0;
    if (replay.typingVelocity) { replaySchedule(replayPace.keyGap, replayPressEnter); return; }
    replay.typingVelocity = true;
    replaySchedule(replayPace.betweenBoxes, replayTypeKey);
  }

  function replayPressEnter() {
    if (replayHeld()) { replaySchedule(replayPace.holdPoll, replayPressEnter); return; }
    const side = replay.shot.side;
    replay.shot = null;
    // Past the shot before it runs: a New in its flight is the next event.
    page.core.replay_advance();
    play(() => fire(side));
    replayAfter();
  }

  // The next event's pause begins once this one has ended: its shot flown,
  // a round's box closed.
  function replayAfter() {
    if (!replay.playing || page.core.replay_rounds_failed() || page.ended) return;
    const waiting = page.core.waiting();
    if (waiting === Waiting.step || waiting === Waiting.box) {
      replaySchedule(replayPace.endPoll, replayAfter);
      return;
    }
    replaySchedule(replayPace.betweenEvents, replayFeed);
  }

  // Before each step of a shot: the record's New, if it came at this step.
  const replayNewInFlight = () => replay.playing && page.core.replay_new_in_flight();

  function replayMessageShown(kind) {
    if (!replay.playing || kind === creditsKind) return;
    const shown = messageShown;
    setTimeout(() => { if (shown === messageShown && !shade.hidden) okButton.click(); }, replayPace.roundMessage);
  }

  // Told from inside the game's calls: the rest comes afterwards.
  function replayEnded() {
    replay.playing = false;
    clearTimeout(replay.timer);
    setTimeout(() => {
      markReplayCaptions();
      const verdict = page.core.replay_verdict();
      if (verdict === null) return;
      const prefix = `zwackpliff: ${quoted(replay.file)}: `;
      showReplayLine(prefix + (verdict.difference_at >= 0
        ? `line ${verdict.difference_at + 2}: ${verdict.difference}`
        : `${verdict.checked} events played back, every digest as recorded`));
      // Only a record played to its end has the box.
      if (verdict.difference_at < 0) showReplayEndBox();
    }, 0);
  }

  function showReplayEndBox() {
    if (page.ended) return;
    if (replayHeld()) { replay.endTimer = setTimeout(showReplayEndBox, replayPace.holdPoll); return; }
    if (page.core.waiting() !== Waiting.move) {
      replay.endTimer = setTimeout(showReplayEndBox, replayPace.endPoll);
      return;
    }
    openMessage(replayEndText, applicationName);
  }

  // While it plays, the person's keys and clicks on the window and its
  // controls do nothing; the menu and the boxes stay theirs.
  function guardReplayInput(event) {
    if (!replay.playing) return;
    const target = event.target;
    const held = target instanceof Node
      && (document.getElementById("menu-bar").contains(target) || shade.contains(target));
    const windowsOwn = target === document.body || target === document.documentElement || target === document
      || (target instanceof Node && client.contains(target));
    if (held || !windowsOwn || event.key === "F10") return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }

  function readChosen(file, then) {
    file.text().then((text) => then(file.name, text, file.size));
  }

  function setUpReplay() {
    if (!query.has("replay")) return;
    const bar = document.getElementById("replay-bar");
    bar.hidden = false;
    for (const kind of ["keydown", "keypress", "keyup", "mousedown", "mouseup", "click", "dblclick", "wheel"])
      window.addEventListener(kind, guardReplayInput, true);
    const chooser = document.getElementById("replay-file");
    const verifyAtOnce = query.has("verify");
    chooser.addEventListener("change", () => {
      if (chooser.files.length === 1) readChosen(chooser.files[0], verifyAtOnce ? verifyRecord : playRecord);
    });
    document.getElementById("replay-verify").addEventListener("click", () => {
      if (chooser.files.length === 1) readChosen(chooser.files[0], verifyRecord);
    });
    // A record on the page's own server, by its path there.
    const named = query.get("replay");
    if (named) {
      fetch(named).then((response) => {
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        return response.arrayBuffer();
      }).then((bytes) => {
        const text = new TextDecoder().decode(bytes);
        (verifyAtOnce ? verifyRecord : playRecord)(named, text, bytes.byteLength);
      }).catch((error) => showReplayLine(`zwackpliff: ${quoted(named)}: cannot be read: ${error.message}`));
    }
  }

  // --- Network play: the page as the joiner of a hosting game's match ------
  // join.js pairs and seals the link and hands the host's messages here
  // (page.net); the core's match (core_binding.cpp) numbers nothing itself:
  // it plays the host's inputs in order and proposes the person's shots on
  // red's panel. Green's panel is the host's, read-only here.

  const netMark = " (NETWORK)";
  const net = {
    link: null,         // join.js's link while the match plays
    stopped: null,      // {outOfStep, shot, reason} once the match stopped here
    ended: null,        // the host's words when the link ended
    playing: () => page.core !== null && page.core.net_playing(),
    told: () => page.core.net_told(),
  };
  page.net = net;

  const netLockedNames = ["gangle", "gvelocity", "Command1", "scor1", "scor2"];
  const netLocked = (control) => net.link !== null && page.layout !== null
    && netLockedNames.includes(page.layout.controls[control].name);

  function netSend(message) {
    if (net.link !== null) net.link.send(message);
  }

  // The green panel the host's, the scores the match's.
  function netLockPanels(locked) {
    for (const name of netLockedNames) {
      const element = page.elements[page.controls[name]];
      if (element.tagName === "INPUT") element.readOnly = locked;
      element.disabled = locked || (name === "Command1" && page.core.waiting() === Waiting.step);
    }
    const panel = page.controls.gpanel;
    const caption = page.texts[panel].endsWith(netMark) ? page.texts[panel].slice(0, -netMark.length)
                                                        : page.texts[panel];
    showText(panel, locked ? caption + netMark : caption);
  }

  // The host started the match on `link`: the page plays it from its title screen.
  net.start = (link) => {
    returnToTitle();
    net.link = link;
    net.stopped = null;
    net.ended = null;
    page.core.net_begin();
    netLockPanels(true);
  };

  net.message = (message) => {
    if (net.link === null) return;
    let error = "";
    play(() => { error = page.core.net_receive(message); });
    if (error) {
      net.link.fail(error);
      netEnded(error);
    }
  };

  function netEnded(words) {
    if (net.link === null) return;
    net.ended = words;
    net.link = null;
    // Told from inside the core's calls at times: acted on afterwards.
    setTimeout(() => {
      page.core.net_detach();
      netLockPanels(false);
      follow();
    }, 0);
  }
  net.lost = netEnded;

  function netStopped(outOfStep, shot, reason) {
    net.stopped = { outOfStep, shot, reason };
    console.log(`zwackpliff: the network match stopped: ${reason}`);
    if (net.link !== null) net.link.fail(reason, outOfStep ? shot : undefined);
    netEnded(reason);
  }

  // Quit, or a new session: the match is left, and the host told.
  function netLeave() {
    if (net.link === null) return;
    const link = net.link;
    net.link = null;
    link.leave();
    page.core.net_detach();
    netLockPanels(false);
  }

  // True when the match took the shot (or refused it).
  function netFires(side, angle, velocity) {
    if (!net.playing()) return false;
    page.core.net_shot(side, angle, velocity);
    return true;
  }

  // Whether a flight began: the match applied what waited.
  function netPump() {
    if (!net.playing() && (page.core === null || page.core.waiting() !== Waiting.move)) return false;
    page.core.net_pump();
    return page.core.waiting() === Waiting.step;
  }

  // --- Start-up ------------------------------------------------------------

  createZwackPliff({ page: windowOperations }).then((core) => {
    page.core = core;
    page.layout = JSON.parse(core.layout_json());
    page.fingerprint = core.core_fingerprint();
    buildControls();
    core.open_session();
    connectControls();
    page.ready = true;
    setUpComputer();
    setUpReplay();
    document.body.dataset.ready = "true";
  });
})();
