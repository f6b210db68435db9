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
    set_visible(control, shown) {
      if (shown) dressAsShown(control);
      page.elements[control].style.visibility = shown ? "" : "hidden";
    },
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
    set_focus(control) {
      const element = page.elements[control];
      // A box the other machine types into leaves the keys with the window.
      if (element.readOnly && netLocked(control)) {
        if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
        return;
      }
      element.focus();
      // Typing replaces the value handed over; a click still places the caret.
      if (element.tagName === "INPUT") {
        element.select();
        element.markSelection();
      }
    },
    show_message(kind, text, title) {
      openMessage(text, title || "Zwack Pliff");
      // Nobody else is at this keyboard: the computer closes its rounds' boxes.
      if ((demo || (net.on && computerSides.length > 0)) && kind !== creditsKind) closeMessageLater();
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
    net_caught_up() { netCaughtUp(); },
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

  // --- The desktop style's buttons and boxes ------------------------------
  // Drawn pixel by pixel as the desktop's painter draws them: its colours
  // worked out in 16 bits a channel as its colour type does, its blending
  // in 8 bits, premultiplied, with its rounding. Each state is a picture
  // at the screen's pixel ratio, the control's background.

  const wideColour = (r, g, b) => [r * 257, g * 257, b * 257];
  const narrowChannel = (v) => (v - (v >> 8) + 0x80) >> 8;
  const systemWide = wideColour(239, 239, 239);
  const whiteWide = wideColour(255, 255, 255);

  // Lighter or darker by a percentage, on the colour's value (HSV).
  function shaded(colour, percent, lighter) {
    const [r, g, b] = colour.map((v) => v / 65535);
    const max = Math.max(r, g, b);
    const delta = max - Math.min(r, g, b);
    let value = Math.round(max * 65535);
    let saturation = delta === 0 ? 0 : Math.round((delta / max) * 65535);
    let hue = 0;
    if (delta !== 0) {
      hue = r === max ? (g - b) / delta : g === max ? 2 + (b - r) / delta : 4 + (r - g) / delta;
      hue *= 60;
      if (hue < 0) hue += 360;
      hue = Math.round(hue * 100);
    }
    if (lighter) {
      value = Math.floor((percent * value) / 100);
      if (value > 65535) {
        saturation = Math.max(0, saturation - (value - 65535));
        value = 65535;
      }
    } else {
      value = Math.floor((value * 100) / percent);
    }
    const h = hue / 6000;
    const s = saturation / 65535;
    const v = value / 65535;
    const i = Math.floor(h);
    const f = h - i;
    const p = v * (1 - s);
    const q = v * (1 - s * f);
    const t = v * (1 - s * (1 - f));
    const rgb = [[v, t, p], [q, v, p], [p, v, t], [p, q, v], [t, p, v], [v, p, q]][i % 6];
    return rgb.map((c) => Math.round(c * 65535));
  }
  const lighterBy = (colour, percent) => shaded(colour, percent, true);
  const darkerBy = (colour, percent) => shaded(colour, percent, false);
  const opaque = (colour) => [...colour.map(narrowChannel), 255];

  // The desktop style's button colour, from its window grey.
  function buttonFace() {
    const [r, g, b] = systemWide.map(narrowChannel);
    const grey = Math.trunc((r * 11 + g * 16 + b * 5) / 32);
    const face = lighterBy(systemWide, 100 + Math.max(1, Math.trunc((180 - grey) / 6)));
    return wideColour(...face.map(narrowChannel));
  }

  // 8-bit premultiplied blending, as the desktop's painter rounds it;
  // the colour at `from` in `colour`, channel by channel without arrays,
  // as this runs for every pixel of every face.
  const byteMul = (x, a) => { const t = x * a; return (t + (t >> 8) + 0x80) >> 8; };
  function blendPixel(picture, n, colour, coverage, from = 0) {
    if (coverage === 0) return;
    const i = n * 4;
    if (coverage === 255) {
      const keep = 255 - colour[from + 3];
      for (let k = 0; k < 4; ++k) picture[i + k] = colour[from + k] + byteMul(picture[i + k], keep);
      return;
    }
    const keep = 255 - byteMul(colour[from + 3], coverage);
    for (let k = 0; k < 4; ++k) picture[i + k] = byteMul(colour[from + k], coverage) + byteMul(picture[i + k], keep);
  }

  // One picture in device pixels, and what is drawn on it.
  function devicePicture(width, height, ratio) {
    const w = Math.round(width * ratio);
    const h = Math.round(height * ratio);
    return { width, height, ratio, w, h, pixels: new Uint8Array(w * h * 4) };
  }
  function paintMask(picture, masks, colourAt) {
    for (const mask of masks)
      for (let n = 0; n < mask.length; ++n)
        if (mask[n]) blendPixel(picture.pixels, n, colourAt(Math.floor(n / picture.w)), mask[n]);
  }
  function paintOver(under, over) {
    for (let n = 0; n < under.w * under.h; ++n) blendPixel(under.pixels, n, over.pixels, 255, n * 4);
  }
  function fillAll(picture, colour) {
    for (let n = 0; n < picture.w * picture.h; ++n) picture.pixels.set(colour, n * 4);
  }

  // The share of each device pixel inside a box with rounded corners, its
  // edges in device pixels, by 8 x 8 samples a pixel.
  function roundedArea(picture, left, top, right, bottom, radius) {
    const mask = new Uint8Array(picture.w * picture.h);
    const samples = 8;
    for (let y = Math.max(0, Math.floor(top)); y < Math.min(picture.h, Math.ceil(bottom)); ++y)
      for (let x = Math.max(0, Math.floor(left)); x < Math.min(picture.w, Math.ceil(right)); ++x) {
        // Wholly inside, away from the corners.
        const across = x >= left + radius && x + 1 <= right - radius && y >= top && y + 1 <= bottom;
        const down = x >= left && x + 1 <= right && y >= top + radius && y + 1 <= bottom - radius;
        if (across || down) {
          mask[y * picture.w + x] = 255;
          continue;
        }
        let inside = 0;
        for (let j = 0; j < samples; ++j)
          for (let i = 0; i < samples; ++i) {
            const px = x + (i + 0.5) / samples;
            const py = y + (j + 0.5) / samples;
            if (px < left || px > right || py < top || py > bottom) continue;
            const dx = Math.max(left + radius - px, px - (right - radius), 0);
            const dy = Math.max(top + radius - py, py - (bottom - radius), 0);
            if (dx * dx + dy * dy <= radius * radius) ++inside;
          }
        mask[y * picture.w + x] = Math.round((inside * 255) / (samples * samples));
      }
    return mask;
  }

  // At a pixel ratio of 1 the desktop draws a 2-pixel corner with these
  // shares of its pixels (top left, top right, bottom left, bottom right;
  // rows from the top): its one-pixel outline, which goes over some of
  // them twice (the second time after), and its fill, whose edges lie on
  // the middle of the outer pixels.
  const outlineCorners = [
    [[0, 139, 127], [139, 95, 0], [127, 0, 0]], [[127, 135, 0], [0, 95, 137], [0, 0, 127]],
    [[127, 0, 0], [135, 97, 0], [0, 137, 127]], [[0, 0, 127], [0, 97, 133], [127, 133, 0]],
  ];
  const outlineCornersAgain = [
    [[0, 0, 127], [0, 95, 0], [127, 0, 0]], [[127, 0, 0], [0, 97, 0], [0, 0, 127]],
    [[127, 0, 0], [0, 95, 0], [0, 0, 127]], [[0, 0, 127], [0, 97, 0], [127, 0, 0]],
  ];
  const fillCorners = [
    [[0, 52, 125], [52, 253, 255], [125, 255, 255]], [[125, 51, 0], [255, 253, 52], [255, 255, 125]],
    [[125, 255, 255], [51, 253, 255], [0, 52, 125]], [[255, 255, 125], [255, 253, 51], [125, 51, 0]],
  ];

  // A box with 2-pixel corners whose path runs through the middle of the
  // pixels `inset` in from the picture's edges: its outline one pixel wide,
  // or its fill. The shares of each pixel, a list for each time the
  // painter goes over them.
  function roundedMasks(picture, inset, outline) {
    const { w, h, ratio } = picture;
    if (ratio !== 1) {
      const [l, t, r, b] = [inset + 0.5, inset + 0.5, picture.width - inset - 0.5, picture.height - inset - 0.5]
        .map((v) => v * ratio);
      if (!outline) return [roundedArea(picture, l, t, r, b, 2 * ratio)];
      const half = ratio / 2;
      const outer = roundedArea(picture, l - half, t - half, r + half, b + half, 2 * ratio + half);
      const inner = roundedArea(picture, l + half, t + half, r - half, b - half, 2 * ratio - half);
      return [outer.map((v, n) => Math.max(0, v - inner[n]))];
    }
    const mask = new Uint8Array(w * h);
    const again = new Uint8Array(w * h);
    const [left, top, right, bottom] = [inset, inset, w - 1 - inset, h - 1 - inset];
    const edge = outline ? 255 : 128;
    for (let y = top; y <= bottom; ++y)
      for (let x = left; x <= right; ++x) {
        const onEdge = x === left || x === right || y === top || y === bottom;
        mask[y * w + x] = onEdge ? edge : outline ? 0 : 255;
      }
    const corners = [[left, top], [right - 2, top], [left, bottom - 2], [right - 2, bottom - 2]];
    corners.forEach(([x0, y0], k) => {
      for (let j = 0; j < 3; ++j)
        for (let i = 0; i < 3; ++i) {
          mask[(y0 + j) * w + x0 + i] = (outline ? outlineCorners : fillCorners)[k][j][i];
          if (outline) again[(y0 + j) * w + x0 + i] = outlineCornersAgain[k][j][i];
        }
    });
    return outline ? [mask, again] : [mask];
  }

  // A rectangle in whole pixels of the picture (a fill, or a line with
  // square ends), as device pixels, each covered by its share.
  function boxMask(picture, left, top, right, bottom) {
    const mask = new Uint8Array(picture.w * picture.h);
    const [l, t, r, b] = [left, top, right, bottom].map((v) => v * picture.ratio);
    for (let y = Math.floor(t); y < Math.ceil(b); ++y)
      for (let x = Math.floor(l); x < Math.ceil(r); ++x) {
        const share = (Math.min(x + 1, r) - Math.max(x, l)) * (Math.min(y + 1, b) - Math.max(y, t));
        mask[y * picture.w + x] = Math.round(share * 255);
      }
    return mask;
  }

  // The push button: a field that pales towards its top in a rounded
  // outline a shade darker than the window behind, a faint white line
  // inside it, drawn on its own and then over the button's grey.
  function buttonPicture(width, height, ratio, windowColour, state) {
    const face = buttonFace();
    const outline = darkerBy(windowColour, 140);
    const bevel = devicePicture(width, height, ratio);
    let fill;
    if (state === "down") {
      const flat = opaque(darkerBy(face, 110));
      fill = () => flat;
    } else {
      const base = state === "hover" ? face : darkerBy(face, 104);
      const [start, stop] = [lighterBy(base, 124), lighterBy(base, 102)];
      // The gradient runs from the top edge's middle to the bottom's; a
      // pixel takes its middle's colour from a table of 1024.
      const rows = [];
      for (let y = 0; y < bevel.h; ++y) {
        const along = (y + 0.5 + 0.5 * ratio) / ((height - 1) * ratio);
        const entry = Math.max(0, Math.min(1023, Math.floor(along * 1023 + 0.5)));
        const at = entry === 0 ? 0 : (entry + 0.5) / 1024;
        rows.push([...start.map((v, k) => narrowChannel(Math.floor(v + (stop[k] - v) * at))), 255]);
      }
      fill = (y) => rows[y];
    }
    paintMask(bevel, roundedMasks(bevel, 0, false), fill);
    const line = opaque(state === "disabled" ? lighterBy(outline, 115) : outline);
    paintMask(bevel, roundedMasks(bevel, 0, true), () => line);
    paintMask(bevel, roundedMasks(bevel, 1, true), () => [30, 30, 30, 30]);
    const picture = devicePicture(width, height, ratio);
    fillAll(picture, opaque(systemWide));
    paintOver(picture, bevel);
    return picture;
  }

  // The text box: its white field in a rounded outline a shade darker than
  // the window behind, a faint shadow under its top edge. `behind` is what
  // shows at its corners, or null where that is the page's own.
  // The box with the keyboard (`focused`) has its outline in the
  // highlight's darker shade, and a faint ring of that just inside.
  function textBoxPicture(width, height, ratio, windowColour, behind, baseColour, focused = false) {
    const picture = devicePicture(width, height, ratio);
    if (behind) fillAll(picture, opaque(behind));
    paintMask(picture, [boxMask(picture, 1, 1, width - 1, height - 1)], () => opaque(baseColour));
    const outline = focused ? focusOutline() : darkerBy(windowColour, 140);
    const line = opaque(outline);
    paintMask(picture, roundedMasks(picture, 0, true), () => line);
    if (focused) {
      const soft = [...outline.map((v) => byteMul(narrowChannel(v), 40)), 40];
      paintMask(picture, focusRingMasks(picture), () => soft);
    }
    paintMask(picture, [boxMask(picture, 2, 1, width - 2, 2)], () => [0, 0, 0, 18]);
    return picture;
  }

  // The style's highlight (as its selection's background), a shade darker.
  const highlightWide = wideColour(48, 140, 198);
  const focusOutline = () => darkerBy(highlightWide, 125);

  // The focus ring at a pixel ratio of 1: the shares of its 3 x 3 corners
  // (as outlineCorners), which the desktop's painter goes over twice at
  // some of its pixels.
  const focusRingCorners = [
    [[0, 187, 235], [187, 133, 0], [235, 0, 0]], [[92, 187, 0], [0, 133, 187], [0, 0, 235]],
    [[45, 0, 0], [187, 133, 0], [0, 187, 235]], [[0, 0, 45], [0, 74, 180], [45, 180, 0]],
  ];
  const focusRingCornersAgain = [
    [[0, 0, 0], [0, 0, 0], [0, 0, 0]], [[157, 0, 0], [0, 0, 0], [0, 0, 0]],
    [[201, 0, 0], [0, 0, 0], [0, 0, 0]], [[0, 0, 201], [0, 74, 0], [201, 0, 0]],
  ];

  // The focus ring: a one-pixel line a pixel inside the outline, with
  // corners of 1.7 pixels.
  function focusRingMasks(picture) {
    const { ratio, w, h } = picture;
    if (ratio === 1) {
      const mask = new Uint8Array(w * h);
      const again = new Uint8Array(w * h);
      for (let x = 1; x < w - 1; ++x) mask[w + x] = mask[(h - 2) * w + x] = 255;
      for (let y = 1; y < h - 1; ++y) mask[y * w + 1] = mask[y * w + w - 2] = 255;
      [[1, 1], [w - 4, 1], [1, h - 4], [w - 4, h - 4]].forEach(([x0, y0], k) => {
        for (let j = 0; j < 3; ++j)
          for (let i = 0; i < 3; ++i) {
            mask[(y0 + j) * w + x0 + i] = focusRingCorners[k][j][i];
            again[(y0 + j) * w + x0 + i] = focusRingCornersAgain[k][j][i];
          }
      });
      return [mask, again];
    }
    const [l, t, r, b] = [1.5, 1.5, picture.width - 1.5, picture.height - 1.5].map((v) => v * ratio);
    const half = ratio / 2;
    const outer = roundedArea(picture, l - half, t - half, r + half, b + half, 1.7 * ratio + half);
    const inner = roundedArea(picture, l + half, t + half, r - half, b - half, 1.7 * ratio - half);
    return [outer.map((v, n) => Math.max(0, v - inner[n]))];
  }

  function pictureUrl(picture) {
    const canvas = document.createElement("canvas");
    canvas.width = picture.w;
    canvas.height = picture.h;
    const context = canvas.getContext("2d");
    const image = context.createImageData(picture.w, picture.h);
    for (let n = 0; n < picture.w * picture.h; ++n) {
      const a = picture.pixels[n * 4 + 3];
      for (let k = 0; k < 3; ++k)
        image.data[n * 4 + k] = a === 0 ? 0 : Math.min(255, Math.round((picture.pixels[n * 4 + k] * 255) / a));
      image.data[n * 4 + 3] = a;
    }
    context.putImageData(image, 0, 0);
    return `url(${canvas.toDataURL("image/png")})`;
  }

  // The window colour a control inherits, and what its parent paints.
  function windowColourOf(c) {
    const panel = c.panel === null ? null : page.layout.controls[c.panel];
    return panel !== null && panel.back === "sky" ? wideColour(0, 255, 255) : systemWide;
  }

  // Each distinct face drawn once, shared by the controls that look
  // alike (the two fire buttons, the four boxes of the panels, the scores).
  const faceUrls = new Map();
  function faceUrl(key, draw) {
    let url = faceUrls.get(key);
    if (url === undefined) {
      url = pictureUrl(draw());
      faceUrls.set(key, url);
    }
    return url;
  }

  // Every state's picture, at the screen's pixel ratio.
  function dressControl(element, c) {
    const width = toPixel(c.box[2]);
    const height = toPixel(c.box[3]);
    const windowColour = windowColourOf(c);
    const size = `${c.kind} ${width}x${height}@${skinRatio} on ${windowColour}`;
    const faces = {};
    if (c.kind === "button") {
      for (const state of ["rest", "hover", "down", "disabled"])
        faces[state] = faceUrl(`${size} ${state}`, () => buttonPicture(width, height, skinRatio, windowColour, state));
    } else {
      // A box on a window's own colour fills itself; one on a panel shows
      // the panel at its corners.
      const filled = c.back === "system" || c.back === "sky";
      const behind = filled ? whiteWide : c.panel !== null ? windowColour : null;
      const base = c.back === "white" ? whiteWide : null;
      const look = `${size} behind ${behind} base ${base}`;
      faces.rest = faceUrl(`${look} rest`,
                           () => textBoxPicture(width, height, skinRatio, windowColour, behind, base || whiteWide));
      faces.disabled = faceUrl(`${look} disabled`,
                               () => textBoxPicture(width, height, skinRatio, windowColour, behind, base || systemWide));
      faces.focus = faceUrl(`${look} focus`,
                            () => textBoxPicture(width, height, skinRatio, windowColour, behind, base || whiteWide, true));
    }
    for (const [state, url] of Object.entries(faces)) element.style.setProperty(`--face-${state}`, url);
    element.dressedAt = skinRatio;
  }

  // The title screen shows no box or button: each is dressed as it is
  // first shown (itself, or the panel it stands on), so that the window
  // opens without drawing them.
  const dressed = (c) => (c.kind !== "button" && c.kind !== "text_box") || page.elements[c.id].dressedAt === skinRatio;
  const standsOn = (c, control) => c !== null
    && (c.id === control || (c.panel !== null && standsOn(page.layout.controls[c.panel], control)));
  function dressAsShown(control) {
    for (const c of page.layout.controls)
      if (!dressed(c) && standsOn(c, control)) dressControl(page.elements[c.id], c);
  }

  // The selected text's highlight where the desktop's box draws it: across
  // from where its text begins (inside a pixel of frame and two of margin,
  // or centred as that box centres it) by the face's advances, out to
  // whole pixels; down from the line's top, the line centred by whole
  // pixels, as high as the face's ascender and descender (Liberation
  // Sans: 1854 and 434 of its 2048 units) out to a whole pixel. The
  // browser draws no cursor over a selection; the desktop's blinks at its
  // moving end, half a second on and half off, from on.
  const selectionMeasure = document.createElement("canvas").getContext("2d");
  const caretBlink = 500;
  let caretTimer = 0;
  function markSelection(element, c) {
    clearInterval(caretTimer);
    element.style.removeProperty("--caret");
    const [start, end] = [element.selectionStart, element.selectionEnd];
    if (start === null || start === end || document.activeElement !== element) {
      element.style.removeProperty("--selection");
      return;
    }
    selectionMeasure.font = element.style.font;
    const advance = (n) => selectionMeasure.measureText(element.value.slice(0, n)).width;
    const whole = selectionMeasure.measureText(element.value);
    const lineWidth = toPixel(c.box[2]) - 6;
    const used = Math.round(whole.width) + 1;
    const origin = 3 - (c.centred && used <= lineWidth ? Math.trunc((used - lineWidth) / 2) : 0);
    const left = Math.floor(origin + advance(start));
    const right = Math.ceil(origin + advance(end));
    const faceHeight = Math.round(whole.fontBoundingBoxAscent) + Math.round(whole.fontBoundingBoxDescent);
    const top = 1 + Math.trunc((toPixel(c.box[3]) - 2 - faceHeight + 1) / 2);
    const lineHeight = (c.font.size * (1854 + 434)) / 2048;
    element.style.setProperty("--selection", `${left}px ${top}px / ${right - left}px ${Math.ceil(lineHeight)}px`);
    const caretX = Math.round(origin + advance(element.selectionDirection === "backward" ? start : end));
    const caret = `${caretX}px ${top}px / 1px ${Math.round(top + lineHeight) - top}px`;
    let shown = true;
    element.style.setProperty("--caret", caret);
    caretTimer = setInterval(() => {
      shown = !shown;
      if (shown) element.style.setProperty("--caret", caret);
      else element.style.removeProperty("--caret");
    }, caretBlink);
  }
  document.addEventListener("selectionchange", () => {
    const element = document.activeElement;
    if (element && element.markSelection) element.markSelection();
  });
  // A box that loses the keys blinks no more; the next one starts its own.
  document.addEventListener("focusout", (event) => {
    if (event.target.markSelection) clearInterval(caretTimer);
  });

  let skinRatio = window.devicePixelRatio || 1;
  // A page moved to a screen of another ratio draws them again.
  function matchSkinRatio() {
    const wanted = window.devicePixelRatio || 1;
    if (wanted === skinRatio || page.layout === null) return;
    skinRatio = wanted;
    for (const c of page.layout.controls)
      if (page.elements[c.id].dressedAt !== undefined && !dressed(c)) dressControl(page.elements[c.id], c);
  }
  window.addEventListener("resize", matchSkinRatio);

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
      element.markSelection = () => markSelection(element, c);
      for (const kind of ["select", "selectionchange", "input", "focus", "blur"])
        element.addEventListener(kind, element.markSelection);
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
    // Boxes and buttons are dressed in their own pictures as they are shown.
    if (c.kind !== "text_box" && c.kind !== "button" && c.kind !== "ball") element.style.background = backColour(c.back);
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
      if (c.shown && (c.panel === null || page.layout.controls[c.panel].shown)) dressAsShown(c.id);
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
    // What a match joined in its middle missed applies unwatched.
    if (netCatchUp()) return;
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

  // Nothing holds a move: no box, no menu, no shot running, no match being caught up with.
  const isFree = () => shade.hidden && gameMenu.hidden && page.core.waiting() === Waiting.move
    && !page.core.net_catching_up();
  // In a joined match the computer plays red only, the host's side being green.
  page.computerPlaysRed = () => plays(1);
  page.computerJoinRefusal = () => (plays(0)
    ? "In a match joined here the computer plays red only: open the page with ?computer=red." : null);

  function computerTurnBegan(side) {
    ++computerPlan;
    clearTimeout(computerTimer);
    if (!plays(side)) {
      handOverKeys(side);
      return;
    }
    const plan = computerPlan;
    // Told from inside the game: the turn is taken up afterwards.
    computerTimer = setTimeout(() => computerTurn(side, plan), 0);
  }

  // Turns passed within a round come with the focus already; a round's
  // first turn on green does not, as two people at one keyboard click into
  // their box. Against the computer the person's keys go straight in.
  function handOverKeys(side) {
    if (computerSides.length === 0 || page.core.net_playing() || page.core.round_has_landing()) return;
    windowOperations.set_focus(page.controls[boxes[side].angle]);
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
    // As a person types: the box takes the keyboard by the window's own
    // focus (its text selected), then each key shows all typed so far,
    // the first replacing what the box held.
    const typeInto = (name, text, done) => {
      const id = page.controls[name];
      const box = page.elements[id];
      windowOperations.set_focus(id);
      let typed = 0;
      const next = () => {
        box.value = text.slice(0, ++typed);
        box.markSelection();
        page.core.box_typed(id, box.value);
        if (typed < text.length) wait(between(pace.keyGap), next);
        else done();
      };
      next();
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
      // Over the network its Enter waits until the match lets a shot go
      // (the other player's round box closed, the link not lost).
      const whenMayFire = (next) => (net.playing() && !page.core.net_may_fire()
        ? wait(pace.holdPoll, () => whenMayFire(next)) : next());
      typeInto(own.angle, choice.angle, () => wait(between(pace.betweenBoxes), () => whenFree(() =>
        typeInto(own.velocity, choice.velocity, () => wait(between(pace.keyGap), () =>
          whenFree(() => whenMayFire(() => whenFree(() => play(() => fire(side))))))))));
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
    link: null,         // join.js's link while the match plays, none while it is lost
    on: false,          // a match is joined, its link there or lost for now
    stopped: null,      // {outOfStep, shot, reason} once the match stopped here
    ended: null,        // the host's words when the link ended
    caughtUp: 0,        // matches caught up with, for the tests
    catchUpMilliseconds: null, // how long the last catch-up took
    over: null,         // join.js: told once the match is over here
    playing: () => page.core !== null && page.core.net_playing(),
    told: () => page.core.net_told(),
    inputs: () => page.core.net_inputs(),
  };
  page.net = net;

  const netLockedNames = ["gangle", "gvelocity", "Command1", "scor1", "scor2"];
  const netLocked = (control) => net.on && page.layout !== null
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

  // The host started the match on `link` (its start message): the page
  // plays it from its title screen; a match the host has already played
  // some of (this page reloaded) is caught up with first, unwatched.
  net.start = (link, start) => {
    returnToTitle();
    net.link = link;
    net.on = true;
    net.stopped = null;
    net.ended = null;
    page.core.net_begin();
    netLockPanels(true);
    if (start && start.head > start.from) {
      catchUpStarted = performance.now();
      page.core.net_catch_up(start.head);
    }
  };

  // The link is lost: the match waits, the person's moves with it, until
  // join.js has taken the seat again (resumed) or gives up (lost).
  net.paused = () => {
    if (!net.on || net.link === null) return;
    net.link = null;
    page.core.net_pause(true);
  };
  net.resumed = (link) => {
    if (!net.on) return;
    net.link = link;
    play(() => page.core.net_pause(false));
  };

  // Catching up: slices of the core's own running, between which the page
  // draws and takes its events; true while it runs. Once what has come is
  // applied, the next message from the host goes on (net.message).
  let catchUpStarted = null;
  let catchUpTimer = null;
  const catchUpSlice = 12; // milliseconds
  function netCatchUp() {
    if (page.core === null || !page.core.net_catching_up()) return false;
    if (catchUpTimer === null)
      catchUpTimer = setTimeout(() => {
        catchUpTimer = null;
        if (page.core.net_run(catchUpSlice)) netCatchUp();
      }, 0);
    return true;
  }

  function netCaughtUp() {
    ++net.caughtUp;
    if (catchUpStarted !== null) net.catchUpMilliseconds = performance.now() - catchUpStarted;
    catchUpStarted = null;
    // Told from inside the core's calls: the position is taken up afterwards.
    setTimeout(follow, 0);
  }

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
    if (!net.on) return;
    net.ended = words;
    net.link = null;
    net.on = false;
    if (net.over) net.over();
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
    if (!net.on) return;
    const link = net.link;
    net.link = null;
    net.on = false;
    if (link !== null) link.leave();
    if (net.over) net.over();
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

  // Once the core has loaded and the window is built.
  page.started = createZwackPliff({ page: windowOperations }).then((core) => {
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
