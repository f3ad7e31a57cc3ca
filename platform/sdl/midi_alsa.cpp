// MIDI-out through the ALSA sequencer. Opening makes a client with one output
// port and connects it to the first writable synthesizer port on offer (our
// MIDI mapper); with no such port, or no sequencer at all, opening fails.
// Short messages become direct sequencer events.
#include "platform/tone_devices.h"
#include <vector>

#if defined(VELMORA_HAVE_ALSA)
#include <alsa/asoundlib.h>

struct plat_midi_out {
    snd_seq_t* seq = nullptr;
    int port = -1;
    bool open = false;
};

namespace {
plat_midi_out midi_device;

// The library reports a missing sequencer on standard error; a missing MIDI
// port is an ordinary outcome here (the tone output falls back), so stay quiet.
void quiet_errors(const char*, int, const char*, int, const char*, ...) {}

struct port_address {
    int client;
    int port;
};

// Every port the sequencer offers, in its order, with what the choice needs.
void list_ports(snd_seq_t* seq, std::vector<plat_midi_port_info>* infos, std::vector<port_address>* where) {
    int self = snd_seq_client_id(seq);
    snd_seq_client_info_t* cinfo;
    snd_seq_port_info_t* pinfo;
    snd_seq_client_info_alloca(&cinfo);
    snd_seq_port_info_alloca(&pinfo);
    snd_seq_client_info_set_client(cinfo, -1);
    while (snd_seq_query_next_client(seq, cinfo) >= 0) {
        int client = snd_seq_client_info_get_client(cinfo);
        snd_seq_port_info_set_client(pinfo, client);
        snd_seq_port_info_set_port(pinfo, -1);
        while (snd_seq_query_next_port(seq, pinfo) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(pinfo);
            unsigned type = snd_seq_port_info_get_type(pinfo);
            plat_midi_port_info info;
            info.writable = (caps & SND_SEQ_PORT_CAP_WRITE) && (caps & SND_SEQ_PORT_CAP_SUBS_WRITE);
            info.synthesizer = (type & (SND_SEQ_PORT_TYPE_SYNTHESIZER | SND_SEQ_PORT_TYPE_SYNTH)) != 0;
            info.ours = client == self;
            infos->push_back(info);
            where->push_back(port_address{client, snd_seq_port_info_get_port(pinfo)});
        }
    }
}
}  // namespace

int plat_midi_open(plat_midi_out** out, int device_id) {
    if (out == nullptr) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (device_id != MIDI_MAPPER && device_id != 0) return MMSYSERR_BADDEVICEID;
    if (midi_device.open) return MMSYSERR_ALLOCATED;
    snd_seq_t* seq = nullptr;
    snd_lib_error_set_handler(quiet_errors);
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) return MMSYSERR_NODRIVER;
    snd_seq_set_client_name(seq, "Velmora");
    int port = snd_seq_create_simple_port(seq, "PSG", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        snd_seq_close(seq);
        return MMSYSERR_ERROR;
    }
    std::vector<plat_midi_port_info> infos;
    std::vector<port_address> where;
    list_ports(seq, &infos, &where);
    int pick = plat_midi_pick_port(infos.data(), static_cast<int>(infos.size()));
    if (pick < 0 || snd_seq_connect_to(seq, port, where[pick].client, where[pick].port) < 0) {
        snd_seq_close(seq);
        return MMSYSERR_NODRIVER;
    }
    midi_device.seq = seq;
    midi_device.port = port;
    midi_device.open = true;
    *out = &midi_device;
    return MMSYSERR_NOERROR;
}

namespace {
void send(plat_midi_out* dev, snd_seq_event_t* ev) {
    snd_seq_ev_set_source(ev, dev->port);
    snd_seq_ev_set_subs(ev);
    snd_seq_ev_set_direct(ev);
    snd_seq_event_output_direct(dev->seq, ev);
}
}  // namespace

int plat_midi_short_message(plat_midi_out* dev, uint32_t message) {
    if (dev != &midi_device || !dev->open) return MMSYSERR_INVALHANDLE;
    int status = message & 0xFF;
    int d1 = (message >> 8) & 0x7F;
    int d2 = (message >> 16) & 0x7F;
    int ch = status & 0x0F;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    switch (status & 0xF0) {
    case 0x80: snd_seq_ev_set_noteoff(&ev, ch, d1, d2); break;
    case 0x90: snd_seq_ev_set_noteon(&ev, ch, d1, d2); break;
    case 0xA0: snd_seq_ev_set_keypress(&ev, ch, d1, d2); break;
    case 0xB0: snd_seq_ev_set_controller(&ev, ch, d1, d2); break;
    case 0xC0: snd_seq_ev_set_pgmchange(&ev, ch, d1); break;
    case 0xD0: snd_seq_ev_set_chanpress(&ev, ch, d1); break;
    case 0xE0: snd_seq_ev_set_pitchbend(&ev, ch, ((d2 << 7) | d1) - 8192); break;
    default: return MMSYSERR_INVALPARAM;
    }
    send(dev, &ev);
    return MMSYSERR_NOERROR;
}

int plat_midi_reset(plat_midi_out* dev) {
    if (dev != &midi_device || !dev->open) return MMSYSERR_INVALHANDLE;
    for (int ch = 0; ch < 16; ++ch) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_controller(&ev, ch, 123, 0);   // all notes off
        send(dev, &ev);
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_controller(&ev, ch, 121, 0);   // reset controllers
        send(dev, &ev);
    }
    return MMSYSERR_NOERROR;
}

int plat_midi_close(plat_midi_out* dev) {
    if (dev != &midi_device || !dev->open) return MMSYSERR_INVALHANDLE;
    snd_seq_drain_output(dev->seq);
    snd_seq_close(dev->seq);
    dev->seq = nullptr;
    dev->port = -1;
    dev->open = false;
    return MMSYSERR_NOERROR;
}

#else   // no ALSA at build time: there is never a MIDI port

struct plat_midi_out {};

int plat_midi_open(plat_midi_out** out, int) {
    if (out) *out = nullptr;
    return MMSYSERR_NODRIVER;
}
int plat_midi_short_message(plat_midi_out*, uint32_t) { return MMSYSERR_INVALHANDLE; }
int plat_midi_reset(plat_midi_out*) { return MMSYSERR_INVALHANDLE; }
int plat_midi_close(plat_midi_out*) { return MMSYSERR_INVALHANDLE; }

#endif
